#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "platform/ui/tween/AnimationCurve.h"
#include "platform/ui/tween/Easing.h"

using ui::AnimationCurve;
using ui::EaseType;
using ui::Easing;

namespace {

struct Point {
    std::string curve;
    const AnimationCurve* c;
    float t;
    float expected;
};

// Keyframes must be hit exactly; midpoints are the cubic Hermite values worked out by hand from
// the keys' values and slopes.
TEST(AnimationCurveTest, NamedCurvesAtKeyframesAndMidpoints) {
    const std::vector<Point> points = {
        {"strong in-out", &AnimationCurve::StrongInOut(), 0, 0},
        {"strong in-out", &AnimationCurve::StrongInOut(), 0.5f, 0.5f},
        {"strong in-out", &AnimationCurve::StrongInOut(), 1, 1},
        // 0.125*0.5*0.03 + 0.5*0.5 - 0.125*0.5*3.2572
        {"strong in-out", &AnimationCurve::StrongInOut(), 0.25f, 0.048300f},
        // symmetric about (0.5, 0.5)
        {"strong in-out", &AnimationCurve::StrongInOut(), 0.75f, 0.951700f},
        {"strong out", &AnimationCurve::StrongOut(), 0.046708f, 0.397313f},
        {"strong out", &AnimationCurve::StrongOut(), 0.142181f, 0.706692f},
        {"strong out", &AnimationCurve::StrongOut(), 0.475103f, 0.954047f},
        {"strong out", &AnimationCurve::StrongOut(), 1, 1},
        // between 0.475103 and 1: dt 0.524897, s 0.5
        // 0.5*0.954047 + 0.125*0.524897*0.264541 + 0.5*1 - 0.125*0.524897*0.03
        {"strong out", &AnimationCurve::StrongOut(), 0.7375515f, 0.992412f},
        {"in-back", &AnimationCurve::InBack(), 0, 0},
        {"in-back", &AnimationCurve::InBack(), 1, 1},
        // 0.125*-1.1095 + 0.5 - 0.125*2
        {"in-back", &AnimationCurve::InBack(), 0.5f, 0.111313f},
        // backs off first: 0.081*-1.1095 + 0.028 - 0.009*2
        {"in-back", &AnimationCurve::InBack(), 0.1f, -0.079870f},
        {"wobble", &AnimationCurve::Wobble(), 0, 0},
        {"wobble", &AnimationCurve::Wobble(), 0.080544f, 1},
        {"wobble", &AnimationCurve::Wobble(), 0.315324f, -0.75f},
        {"wobble", &AnimationCurve::Wobble(), 0.561411f, 0.5f},
        {"wobble", &AnimationCurve::Wobble(), 0.75f, -0.25f},
        {"wobble", &AnimationCurve::Wobble(), 1, 0},
        // between two flat keys the midpoint is their mean: (1 + -0.75) / 2
        {"wobble", &AnimationCurve::Wobble(), (0.080544f + 0.315324f) / 2, 0.125f},
        {"linear", &AnimationCurve::Linear(), 0.3f, 0.3f},
        {"in-out", &AnimationCurve::InOut(), 0.5f, 0.5f},
        {"in-out", &AnimationCurve::InOut(), 0.25f, 0.15625f},
    };
    for (const auto& p : points)
        EXPECT_NEAR(p.c->Evaluate(p.t), p.expected, 2e-5f) << p.curve << " at " << p.t;
}

TEST(AnimationCurveTest, ClampsOutsideItsKeysAndKeepsKeysSorted) {
    AnimationCurve c;
    EXPECT_EQ(c.Evaluate(0.5f), 0);  // empty
    c.AddKey({1, 10});
    c.AddKey({0, 2});
    c.AddKey({1, 4});  // replaces the key at 1
    ASSERT_EQ(c.length(), 2);
    EXPECT_EQ(c.keys()[0].time, 0);
    EXPECT_EQ(c.Evaluate(-3), 2);
    EXPECT_EQ(c.Evaluate(7), 4);
    EXPECT_NEAR(c.Evaluate(0.5f), 3, 1e-6);  // flat keys: smooth step between 2 and 4
    AnimationCurve one{{0.5f, 7}};
    EXPECT_EQ(one.Evaluate(0), 7);
    EXPECT_EQ(one.Evaluate(1), 7);
}

// The segment of a time is the pair of keys around it: at a key, the segment that starts there.
// Tweens and the simulator's replays rely on every value being the same to the bit, so each
// curve is checked against that definition at, and a float step either side of, every key and
// on a fine grid between them.
TEST(AnimationCurveTest, EveryTimeIsEvaluatedOnTheSegmentAroundIt) {
    auto byDefinition = [](const AnimationCurve& c, float t) {
        const auto& k = c.keys();
        if (t <= k.front().time) return k.front().value;
        if (t >= k.back().time) return k.back().value;
        std::size_t j = 0;
        while (!(k[j].time <= t && t < k[j + 1].time)) ++j;
        const ui::Keyframe& a = k[j];
        const ui::Keyframe& b = k[j + 1];
        const float dt = b.time - a.time;
        const float s = (t - a.time) / dt;
        const float s2 = s * s, s3 = s2 * s;
        const float h00 = 2 * s3 - 3 * s2 + 1;
        const float h10 = s3 - 2 * s2 + s;
        const float h01 = -2 * s3 + 3 * s2;
        const float h11 = s3 - s2;
        return h00 * a.value + h10 * dt * a.outTangent + h01 * b.value + h11 * dt * b.inTangent;
    };
    const AnimationCurve uneven{{0, 0, 2}, {0.1f, 0.9f, -1}, {0.15f, 0.2f, 0, 5}, {0.6f, 1.4f, 0}, {2, 1, 0.5f}};
    const std::vector<std::pair<const char*, const AnimationCurve*>> curves = {
        {"linear", &AnimationCurve::Linear()},           {"strong in-out", &AnimationCurve::StrongInOut()},
        {"strong out", &AnimationCurve::StrongOut()},     {"in-back", &AnimationCurve::InBack()},
        {"wobble", &AnimationCurve::Wobble()},           {"in-out", &AnimationCurve::InOut()},
        {"uneven keys past 1", &uneven},
    };
    auto same = [](float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    for (const auto& [name, c] : curves) {
        std::vector<float> times;
        for (const auto& k : c->keys())
            times.insert(times.end(), {k.time, std::nextafter(k.time, -1.0f), std::nextafter(k.time, 3.0f)});
        for (int i = -10; i <= 2010; ++i) times.push_back(static_cast<float>(i) / 1000);
        for (float t : times) {
            const float got = c->Evaluate(t), want = byDefinition(*c, t);
            EXPECT_TRUE(same(got, want)) << name << " at " << t << ": " << got << " instead of " << want;
        }
    }
}

// A time that is not a number gives a number or NaN, never a read past the keys.
TEST(AnimationCurveTest, NotANumberStaysWithinTheKeys) {
    const float nan = std::nanf("");
    const std::vector<std::pair<const char*, AnimationCurve>> curves = {
        {"one key", AnimationCurve{{0.5f, 7}}},
        {"two keys", AnimationCurve{{0, 0}, {1, 1}}},
        {"six keys", AnimationCurve::StrongOut()},
    };
    for (const auto& [name, c] : curves) {
        const float v = c.Evaluate(nan);
        EXPECT_TRUE(std::isnan(v) || v == c.keys().back().value) << name << ": " << v;
    }
}

TEST(EasingTest, NamedAndCustomEasesStartAtZeroAndEndAtTheirEnd) {
    struct Case {
        Easing ease;
        float end;
    };
    const std::vector<Case> cases = {
        {EaseType::Linear, 1},     {EaseType::StrongInOut, 1}, {EaseType::StrongOut, 1},
        {EaseType::InBack, 1},     {EaseType::Wobble, 0},      {EaseType::InOut, 1},
        {EaseType::OutBack, 1},    {EaseType::InOutSine, 1},   {EaseType::OutQuad, 1},
        {Easing(AnimationCurve{{0, 0, 0}, {1, 2, 0}}), 2},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(c.ease.Evaluate(0), 0, 1e-6) << static_cast<int>(c.ease.type());
        EXPECT_NEAR(c.ease.Evaluate(1), c.end, 1e-6) << static_cast<int>(c.ease.type());
    }
    EXPECT_GT(Easing(EaseType::OutBack).Evaluate(0.7f), 1.0f);  // overshoots
    EXPECT_EQ(Easing(EaseType::Custom).type(), EaseType::Linear);
    EXPECT_EQ(Easing(std::shared_ptr<const AnimationCurve>()).type(), EaseType::Linear);
}

}  // namespace
