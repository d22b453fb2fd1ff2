#include "platform/engine/Math.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cmath>
#include <numbers>

namespace engine {

namespace {
constexpr float kDeg = Quat::kRadiansPerDegree;

// AngleAxis about coordinate axis 0, 1 or 2: that axis already has length one, so the
// normalising (a square root and divisions by exactly 1) changes nothing and is left out.
// Inlined so each axis's zero test and component choice fold away in Euler.
[[gnu::always_inline]] inline Quat AxisTurn(float deg, int axis) {
    // No turn: sin and cos of (signed) zero are that zero and 1, and the other components take
    // the same sign, so every component but w is deg itself.
    if (deg == 0) return {deg, deg, deg, 1};
    float h = deg * kDeg * 0.5f, s = std::sin(h);
    const float zero = 0.f * s;  // the sign AngleAxis gives the other components
    Quat q{zero, zero, zero, std::cos(h)};
    (axis == 0 ? q.x : axis == 1 ? q.y : q.z) = s;
    return q;
}
}

Quat Quat::AngleAxis(float deg, Vec3 a) {
    float m = a.Magnitude();
    if (m == 0) return {};
    a = a / m;
    float h = deg * kDeg * 0.5f, s = std::sin(h);
    return {a.x * s, a.y * s, a.z * s, std::cos(h)};
}

Quat Quat::EulerProduct(Vec3 d) {
    // Z first, then X, then Y (rotation = Y * X * Z)
    if (d.x == 0 && d.y == 0) {
        // A turn about Z alone: Y * X is one of four products of signed zeros, made once by the
        // same steps.
        static const Quat kUpright[4] = {AxisTurn(0.f, 1) * AxisTurn(0.f, 0), AxisTurn(0.f, 1) * AxisTurn(-0.f, 0),
                                         AxisTurn(-0.f, 1) * AxisTurn(0.f, 0), AxisTurn(-0.f, 1) * AxisTurn(-0.f, 0)};
        return kUpright[(std::signbit(d.y) ? 2 : 0) + (std::signbit(d.x) ? 1 : 0)] * AxisTurn(d.z, 2);
    }
    return AxisTurn(d.y, 1) * AxisTurn(d.x, 0) * AxisTurn(d.z, 2);
}

Vec3 Quat::EulerAngles() const {
    // A new object's rotation: every step below gives +0 from the bits of the identity.
    if (std::bit_cast<std::uint32_t>(x) == 0 && std::bit_cast<std::uint32_t>(y) == 0 &&
        std::bit_cast<std::uint32_t>(z) == 0 && w == 1)
        return {0.f, 0.f, 0.f};
    // Inverse of Y * X * Z.
    float sinx = 2.f * (w * x - y * z);
    sinx = std::clamp(sinx, -1.f, 1.f);
    float ex, ey, ez;
    if (std::fabs(sinx) > 0.9999f) {
        ex = std::copysign(90.f, sinx);
        ey = std::atan2(-2.f * (x * z - w * y), 1.f - 2.f * (y * y + z * z)) / kDeg;
        ez = 0;
    } else {
        ex = std::asin(sinx) / kDeg;
        ey = std::atan2(2.f * (x * z + w * y), 1.f - 2.f * (x * x + y * y)) / kDeg;
        ez = std::atan2(2.f * (x * y + w * z), 1.f - 2.f * (x * x + z * z)) / kDeg;
    }
    return {NormalizeAngle(ex), NormalizeAngle(ey), NormalizeAngle(ez)};
}

}  // namespace engine
