/*
 * Checks the engine's rotation, angle and point mapping code against plain reference versions
 * written out here, mostly bit for bit. The rotation tests compare Euler angles with a product of
 * three single turns, and the reverse reading with a direct formula. The transform tests build
 * short hierarchies inside a temporary app, map points in and out, and compare with references
 * that walk the parents recursively. Because bits are compared, a change in the order of float
 * operations can fail a test even when the result is mathematically equal.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <numbers>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/engine/Engine.h"

using namespace engine;

namespace {

// Comparing bytes tells 0 from -0, which the == of floats would treat as equal.
bool SameBits(const Quat& a, const Quat& b) { return std::memcmp(&a, &b, sizeof(Quat)) == 0; }

TEST(MathTest, EulerIsExactlyTheProductOfItsThreeAxisTurns) {
    // Signs of zero included: they decide which way a later atan2 reads a half turn.
    const std::vector<float> angles{0.f, -0.f, 1e-7f, 0.5f, 10.f, 90.f, 179.99f, 180.f, 270.f, 359.5f, 360.f,
                                    -90.f, -180.f, -359.f, 725.f, 33.3f};
    for (float x : angles)
        for (float y : angles)
            for (float z : {0.f, -0.f, 1e-7f, -0.001f, 7.3f, 45.f, -135.f, 180.f, 359.9f, 725.f}) {
                // The rightmost factor acts first: the turn about z, then x, then y. The grouping
                // is part of what is checked, since float products are not associative.
                const Quat expected =
                    Quat::AngleAxis(y, {0, 1, 0}) * Quat::AngleAxis(x, {1, 0, 0}) * Quat::AngleAxis(z, {0, 0, 1});
                const Quat got = Quat::Euler({x, y, z});
                EXPECT_TRUE(SameBits(got, expected)) << x << " " << y << " " << z;
            }
}

TEST(MathTest, TurnsAboutZAloneMatchTheProductAcrossAWholeTurn) {
    // Tidied card angles, finely over a turn, and the tiny ones whose half angle underflows.
    std::vector<float> zs{1e-45f, 1e-40f, 1e-38f, 179.99998f, 180.f, 180.00002f, 359.99997f};
    // Steps of 1/64 degree are exact in a float. The next loop's multiples of 0.1793, up to about
    // 358.4, are not, so both kinds of input are covered.
    for (int i = 1; i < 360 * 64; ++i) zs.push_back(static_cast<float>(i) / 64);
    for (int i = 1; i < 2000; ++i) zs.push_back(static_cast<float>(i) * 0.1793f);
    for (float x : {0.f, -0.f})
        for (float y : {0.f, -0.f})
            for (float z : zs) {
                const Quat expected =
                    Quat::AngleAxis(y, {0, 1, 0}) * Quat::AngleAxis(x, {1, 0, 0}) * Quat::AngleAxis(z, {0, 0, 1});
                // An assertion instead of an expectation: the loops make 100180 comparisons, and
                // one mismatch ends the test instead of flooding the output.
                ASSERT_TRUE(SameBits(Quat::Euler({x, y, z}), expected)) << x << " " << y << " " << z;
            }
}

// The plain inverse of Y * X * Z that the angle read must keep to the bit.
Vec3 EulerAnglesReference(const Quat& q) {
    constexpr float kDeg = std::numbers::pi_v<float> / 180.f;
    // Rounding can push the value slightly past 1, where asin would give NaN, hence the clamp.
    float sinx = std::clamp(2.f * (q.w * q.x - q.y * q.z), -1.f, 1.f);
    float ex, ey, ez;
    // Near a pitch of 90 degrees the turns about y and z act about the same axis and cannot be
    // told apart. From about 89.2 degrees on, where the sine passes 0.9999, the pitch is set to
    // exactly 90 with its sign, y takes the whole remaining turn and z is 0.
    if (std::fabs(sinx) > 0.9999f) {
        ex = std::copysign(90.f, sinx);
        ey = std::atan2(-2.f * (q.x * q.z - q.w * q.y), 1.f - 2.f * (q.y * q.y + q.z * q.z)) / kDeg;
        ez = 0;
    } else {
        ex = std::asin(sinx) / kDeg;
        ey = std::atan2(2.f * (q.x * q.z + q.w * q.y), 1.f - 2.f * (q.x * q.x + q.y * q.y)) / kDeg;
        ez = std::atan2(2.f * (q.x * q.y + q.w * q.z), 1.f - 2.f * (q.x * q.x + q.z * q.z)) / kDeg;
    }
    // Brings each angle into the range from 0 up to 360, so a pitch of -90 comes out as 270.
    return {NormalizeAngle(ex), NormalizeAngle(ey), NormalizeAngle(ez)};
}

TEST(MathTest, AnglesReadBackFromARotationMatchThePlainFormToTheBit) {
    // The identity and its neighbours with a signed zero (which read back as -0 on that axis).
    std::vector<Quat> qs{Quat{}, {-0.f, 0.f, 0.f, 1.f}, {0.f, -0.f, 0.f, 1.f}, {0.f, 0.f, -0.f, 1.f},
                         {-0.f, -0.f, -0.f, 1.f}, {0.f, 0.f, 0.f, -1.f}, {0.f, 0.f, 0.f, 0.99999994f}};
    // The entry with 90 about x takes the branch for steep pitch in the reference; the others take
    // the general one.
    for (Vec3 e : {Vec3{0, 0, 30}, Vec3{10, 20, 30}, Vec3{90, 0, 45}, Vec3{0, 0, 180}, Vec3{-0.f, 0, 270}})
        qs.push_back(Quat::Euler(e));
    for (const Quat& q : qs) {
        const Vec3 got = q.EulerAngles(), want = EulerAnglesReference(q);
        EXPECT_EQ(std::memcmp(&got, &want, sizeof got), 0)
            << q.x << " " << q.y << " " << q.z << " " << q.w << " -> " << got.x << " " << got.y << " " << got.z;
    }
}

// The plain form the angle tidying must keep to the bit: fmod, then std::round.
float NormalizeAngleReference(float deg) {
    // The remainder keeps the sign of its input, so -90 stays -90 here and becomes 270 on the next
    // line.
    float r = std::fmod(deg, 360.f);
    if (r < 0) r += 360.f;
    // Adding 360 to a tiny negative such as -1e-7 rounds to exactly 360, which has to wrap to 0.
    if (r >= 360.f) r = 0;
    float n = std::round(r);
    // Values within a thousandth of a whole degree snap to it: 359.9995 rounds to 360 and so
    // becomes 0. An input of -0 passes through every step and stays -0, which the comparison of
    // bytes will notice.
    if (std::fabs(r - n) < 1e-3f) r = (n >= 360.f) ? 0.f : n;
    return r;
}

TEST(MathTest, NormalizedAnglesMatchThePlainFormToTheBit) {
    std::vector<float> angles{0.f,     -0.f,    1e-30f,  -1e-30f, 1e-45f, -1e-7f,   0.4995f, 0.5f,
                              0.5005f, 0.999f,  0.9995f, 359.5f,  359.9995f, 359.9999f, 360.f, -360.f,
                              360.0001f, -359.9999f, 719.9999f, 720.f, -720.0004f, 1e7f, -1e7f, 3e38f,
                              std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()};
    // a sweep through several turns either way, with rounding noise round whole degrees
    for (int i = -800 * 64; i <= 800 * 64; ++i) angles.push_back(static_cast<float>(i) / 64);
    // The noise lies on both sides of the snapping limit of 1e-3: an offset of 9e-4 must snap and
    // one of 1.1e-3 must stay.
    for (int d = -400; d <= 400; ++d)
        for (float noise : {-1.1e-3f, -9e-4f, -1e-5f, 1e-5f, 9e-4f, 1.1e-3f}) angles.push_back(d + noise);
    for (float a : angles) {
        const float got = NormalizeAngle(a), want = NormalizeAngleReference(a);
        // Infinity and NaN both end as NaN here. The bits of a NaN can vary, so just being NaN is
        // asked for.
        if (std::isnan(want)) {
            EXPECT_TRUE(std::isnan(got)) << a;
            continue;
        }
        EXPECT_EQ(std::memcmp(&got, &want, sizeof got), 0) << a << " -> " << got << " vs " << want;
    }
}

// Maps a world point into a scaled and turned space two levels deep, and back again where that is
// possible.
TEST(MathTest, PointsGoIntoANestedSpaceAndBack) {
    App app{{.echoLog = false}};
    App::Scope s(app);
    struct Case {
        Vec3 outerScale, innerScale;
        Vec3 innerEuler;
    };
    const std::vector<Case> cases{
        {{1, 1, 1}, {1, 1, 1}, {0, 0, 0}},
        {{1, 1, 1}, {1, 1, 1}, {0, 0, 90}},
        {{2, 2, 1}, {1, 1, 1}, {0, 0, 30}},
        {{1, 1, 1}, {0.5f, 4, 1}, {10, 20, 30}},
        {{1, 0, 1}, {1, 1, 1}, {0, 0, 0}},  // a flat axis reads as 0 in the outer space, not infinity
    };
    for (const Case& c : cases) {
        auto* outer = GameObject::Create("outer");
        auto* inner = GameObject::Create("inner", outer);
        outer->transform().SetLocalPosition({3, -2, 0});
        outer->transform().SetLocalScale(c.outerScale);
        inner->transform().SetLocalPosition({-1, 5, 0});
        inner->transform().SetLocalScale(c.innerScale);
        inner->transform().SetLocalEulerAngles(c.innerEuler);
        const Vec3 world{7, 11, 0};
        const Vec3 local = inner->transform().InverseTransformPoint(world);
        // With a flat y axis the outer space reads y as 0, and taking off the inner position of 5
        // leaves -5. The world height of 11 is lost on the way, so there is no way back to test.
        if (c.outerScale.y == 0) {
            EXPECT_EQ(local.y, -5.f);
        } else {
            const Vec3 back = inner->transform().TransformPoint(local);
            EXPECT_NEAR(back.x, world.x, 1e-4);
            EXPECT_NEAR(back.y, world.y, 1e-4);
        }
        GameObject::DestroyImmediate(outer);
    }
}

// The plain forms of the two point mappings, from what each transform reports of itself.
Vec3 ToWorldReference(const Transform& t, Vec3 v) {
    // Scale first, then turn, then move, and the result is handed to the parent as a point in its
    // space.
    const Vec3 scaled = Vec3::Scale(t.localScale(), v);
    const Quat r = t.localRotation();
    // An identity turn is skipped instead of multiplied through, because the extra sums could turn
    // a -0 into 0 and upset the comparison of bits.
    Vec3 q = t.localPosition() + (r.IsIdentity() ? scaled : r * scaled);
    return t.parent() ? ToWorldReference(*t.parent(), q) : q;
}

Vec3 ToLocalReference(const Transform& t, Vec3 w) {
    // Undoes the other mapping in reverse: the outermost parent comes first, then each level takes
    // off its position, its turn and its scale.
    Vec3 q = t.parent() ? ToLocalReference(*t.parent(), w) : w;
    q = q - t.localPosition();
    if (!t.localRotation().IsIdentity()) q = t.localRotation().Inverse() * q;
    const Vec3 s = t.localScale();
    if (s == Vec3{1, 1, 1}) return q;
    // An axis scaled to nothing reads as 0 instead of infinity or NaN.
    auto div = [](float a, float b) { return b == 0 ? 0.f : a / b; };
    return {div(q.x, s.x), div(q.y, s.y), div(q.z, s.z)};
}

bool SameBits(Vec3 a, Vec3 b) { return std::memcmp(&a, &b, sizeof(Vec3)) == 0; }

// Each way of turning or scaling a transform (and of undoing it) is seen by the point mappings,
// which skip the turn and the scale of a transform that has none.
TEST(MathTest, EveryWayOfTurningOrScalingReachesThePointMappings) {
    App app{{.echoLog = false}};
    App::Scope s(app);
    struct Case {
        const char* name;
        // Receives the transform in the middle of the chain and a separate root that can serve as
        // a new parent.
        std::function<void(Transform& middle, Transform& other)> change;
    };
    const std::vector<Case> cases{
        {"local euler", [](Transform& m, Transform&) { m.SetLocalEulerAngles({0, 0, 30}); }},
        {"local euler back to none", [](Transform& m, Transform&) {
             // Setting a turn and taking it away again must leave the mappings in agreement with
             // the rotation now reported, not with the one set before. The rotation and scale
             // cases below work the same way.
             m.SetLocalEulerAngles({0, 0, 30});
             m.SetLocalEulerAngles({0, 0, 0});
         }},
        {"local rotation", [](Transform& m, Transform&) { m.SetLocalRotation(Quat::AngleAxis(45, {0, 1, 1})); }},
        {"local rotation back to none", [](Transform& m, Transform&) {
             m.SetLocalRotation(Quat::AngleAxis(45, {0, 1, 1}));
             m.SetLocalRotation(Quat::Identity());
         }},
        {"world rotation", [](Transform& m, Transform&) { m.SetRotation(Quat::AngleAxis(-60, {0, 0, 1})); }},
        {"world euler", [](Transform& m, Transform&) { m.SetEulerAngles({10, 0, 80}); }},
        {"local scale", [](Transform& m, Transform&) { m.SetLocalScale({2, 0.5f, 1}); }},
        {"local scale back to one", [](Transform& m, Transform&) {
             m.SetLocalScale({2, 0.5f, 1});
             m.SetLocalScale({1, 1, 1});
         }},
        {"moved under a turned, scaled parent keeping its place", [](Transform& m, Transform& o) {
             // The new parent is turned and scaled before the move, so keeping the place forces
             // new local values onto the moved transform.
             o.SetLocalEulerAngles({0, 0, 90});
             o.SetLocalScale({3, 3, 1});
             m.SetParent(&o, true);
         }},
        {"moved back out keeping its place", [](Transform& m, Transform& o) {
             Transform* root = m.parent();
             o.SetLocalEulerAngles({0, 0, 90});
             o.SetLocalScale({3, 3, 1});
             m.SetParent(&o, true);
             m.SetParent(root, true);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* root = GameObject::Create("root");
        root->transform().SetLocalPosition({5, -3, 0});
        auto* middle = GameObject::Create("middle", root);
        middle->transform().SetLocalPosition({1, 2, 0});
        auto* leaf = GameObject::Create("leaf", middle);
        leaf->transform().SetLocalPosition({-4, 0.25f, 0});
        auto* other = GameObject::Create("other");
        c.change(middle->transform(), other->transform());
        for (Vec3 w : {Vec3{7, 11, 0}, Vec3{-0.5f, 3, 2}, Vec3{0, 0, 0}}) {
            // The leaf itself is not touched by the change, so these checks show that a change
            // higher up reaches the objects below it.
            EXPECT_TRUE(
                SameBits(leaf->transform().InverseTransformPoint(w), ToLocalReference(leaf->transform(), w)));
            EXPECT_TRUE(SameBits(leaf->transform().TransformPoint(w), ToWorldReference(leaf->transform(), w)));
        }
        EXPECT_TRUE(SameBits(leaf->transform().position(),
                             ToWorldReference(middle->transform(), leaf->transform().localPosition())));
        GameObject::DestroyImmediate(root);
        // In the case that leaves middle under other, destroying root does not take middle and
        // leaf along; they go here.
        GameObject::DestroyImmediate(other);
    }
}

}  // namespace
