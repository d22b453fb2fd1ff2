#pragma once
#include <cmath>
#include <numbers>

namespace engine {

struct Vec2 {
    float x = 0, y = 0;
    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
    Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    Vec2 operator*(float k) const { return {x * k, y * k}; }
    bool operator==(const Vec2&) const = default;
};

struct Vec3 {
    float x = 0, y = 0, z = 0;
    constexpr Vec3() = default;
    constexpr Vec3(float x_, float y_, float z_ = 0) : x(x_), y(y_), z(z_) {}
    Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    Vec3 operator-() const { return {-x, -y, -z}; }
    Vec3 operator*(float k) const { return {x * k, y * k, z * k}; }
    Vec3 operator/(float k) const { return {x / k, y / k, z / k}; }
    Vec3& operator+=(Vec3 o) { x += o.x; y += o.y; z += o.z; return *this; }
    Vec3& operator-=(Vec3 o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
    bool operator==(const Vec3&) const = default;
    float Magnitude() const { return std::sqrt(x * x + y * y + z * z); }
    static Vec3 Scale(Vec3 a, Vec3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
    static float Distance(Vec3 a, Vec3 b) { return (a - b).Magnitude(); }
    static Vec3 Lerp(Vec3 a, Vec3 b, float t) { return a + (b - a) * t; }
    static constexpr Vec3 zero() { return {0, 0, 0}; }
    static constexpr Vec3 one() { return {1, 1, 1}; }
};

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}
    bool operator==(const Color&) const = default;
    static Color Lerp(Color x, Color y, float t) {
        return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
    }
    static constexpr Color white() { return {1, 1, 1, 1}; }
    static constexpr Color black() { return {0, 0, 0, 1}; }
    static constexpr Color red() { return {1, 0, 0, 1}; }
    static constexpr Color green() { return {0, 1, 0, 1}; }
    static constexpr Color blue() { return {0, 0, 1, 1}; }
    static constexpr Color gray() { return {0.5f, 0.5f, 0.5f, 1}; }
    static constexpr Color clear() { return {0, 0, 0, 0}; }
};

// Rotation as a unit quaternion; Euler angles in degrees, applied Z, then X, then Y.
struct Quat {
    float x = 0, y = 0, z = 0, w = 1;
    static Quat Identity() { return {}; }
    static Quat AngleAxis(float deg, Vec3 axis);
    static Quat Euler(Vec3 deg);
    static constexpr float kRadiansPerDegree = std::numbers::pi_v<float> / 180.f;
    // Euler({0, 0, deg}), zeros of either sign, when the half angle's sine is above zero and its
    // cosine off zero (every deg in (0, 360) but the tiniest); false, q untouched, otherwise.
    static bool PlainTurnZ(float deg, Quat& q);
    Vec3 EulerAngles() const;  // each in [0, 360)
    Quat operator*(const Quat& o) const;
    Vec3 operator*(Vec3 v) const;
    Quat Inverse() const { return {-x, -y, -z, w}; }
    // Exactly the identity (no turn), where the products can be skipped.
    bool IsIdentity() const { return x == 0 && y == 0 && z == 0 && w == 1; }

private:
    // Y * X * Z from the three axis turns.
    static Quat EulerProduct(Vec3 deg);
};

// Inline: a card lying on the table turns about Z alone, every frame of its move. With a sine
// above zero and a cosine off zero, the product is exactly {+0, +0, sin, cos} whatever the signs
// of the zeros: x and y sum signed zeros starting with +0 (which gives +0), z and w add zeros to
// a number that is not zero.
inline bool Quat::PlainTurnZ(float deg, Quat& q) {
    const float h = deg * kRadiansPerDegree * 0.5f, s = std::sin(h), c = std::cos(h);
    if (!(s > 0 && c != 0)) return false;
    q = {0.f, 0.f, s, c};
    return true;
}

inline Quat Quat::Euler(Vec3 d) {
    Quat q;
    if (d.x == 0 && d.y == 0 && d.z != 0 && PlainTurnZ(d.z, q)) return q;
    return EulerProduct(d);
}

// Inline: every moving card turns and places points through these each frame.
inline Quat Quat::operator*(const Quat& o) const {
    return {w * o.x + x * o.w + y * o.z - z * o.y,
            w * o.y - x * o.z + y * o.w + z * o.x,
            w * o.z + x * o.y - y * o.x + z * o.w,
            w * o.w - x * o.x - y * o.y - z * o.z};
}

inline Vec3 Quat::operator*(Vec3 v) const {
    Quat p{v.x, v.y, v.z, 0};
    Quat r = (*this) * p * Inverse();
    return {r.x, r.y, r.z};
}

// Normalises an angle in degrees to [0, 360). Inline: every turning card's angle goes through it
// each frame.
inline float NormalizeAngle(float deg) {
    float r = deg;
    if (!(r > 0 && r < 360.f)) {  // most angles are inside the turn already
        // fmod gives back any angle inside a turn exactly, so most others skip the call
        r = (deg > -360.f && deg < 360.f) ? deg : std::fmod(deg, 360.f);
        if (r < 0) r += 360.f;
        // fmod of a value a hair below 360 can round up to exactly 360
        if (r >= 360.f) r = 0;
        if (!(r > 0)) return r;  // 0 and -0 round to themselves; NaN stays
    }
    // tidy rounding noise near whole degrees: within 1e-3 of a whole degree, r + 0.5 cut down
    // to a whole number is the nearest one, as std::round would give
    const float n = static_cast<float>(static_cast<int>(r + 0.5f));
    if (std::fabs(r - n) < 1e-3f) r = (n >= 360.f) ? 0.f : n;
    return r;
}

}  // namespace engine
