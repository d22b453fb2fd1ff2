/*
 * Builds keyframe curves and evaluates them as cubic Hermite segments. The constructors pass their
 * keys one by one through AddKey, which keeps times strictly rising whatever order the caller
 * used, and Evaluate relies on that order to find its segment. The named curves are function-local
 * statics, built on first call and handed out by reference, so their addresses stay valid for
 * holders of plain pointers.
 */
#include "platform/ui/tween/AnimationCurve.h"

#include <algorithm>

namespace ui {

AnimationCurve::AnimationCurve(std::initializer_list<Keyframe> keys) {
    for (const auto& k : keys) AddKey(k);
}

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) {
    for (const auto& k : keys) AddKey(k);
}

void AnimationCurve::AddKey(Keyframe k) {
    // The search yields the first key not earlier than k, so inserting there keeps the order; with
    // duplicates the last one added wins.
    auto it = std::lower_bound(keys_.begin(), keys_.end(), k.time,
                               [](const Keyframe& a, float t) { return a.time < t; });
    if (it != keys_.end() && it->time == k.time) *it = k;
    else keys_.insert(it, k);
}

float AnimationCurve::Evaluate(float t) const {
    if (keys_.empty()) return 0;
    if (t <= keys_.front().time) return keys_.front().value;
    // The size test matters for a NaN with a single key: it fails both time comparisons, and
    // size() - 2 below would wrap around.
    if (t >= keys_.back().time || keys_.size() < 2) return keys_.back().value;
    // Strictly inside the keys: the segment starts at the last key at or before t. The curves
    // have a few keys and tweens spend most of their time late in them, so the look goes back
    // from the end (a NaN stops at once, on the last segment).
    std::size_t i = keys_.size() - 2;
    while (i > 0 && t < keys_[i].time) --i;
    const Keyframe& a = keys_[i];
    const Keyframe& b = keys_[i + 1];
    const float dt = b.time - a.time;
    if (dt <= 0) return b.value;
    // Tangents are slopes per unit of time, hence the factor dt below. InOut at t = 0.25 has zero
    // slopes, so only h01 counts: 0.15625.
    const float s = (t - a.time) / dt;
    const float s2 = s * s, s3 = s2 * s;
    const float h00 = 2 * s3 - 3 * s2 + 1;
    const float h10 = s3 - 2 * s2 + s;
    const float h01 = -2 * s3 + 3 * s2;
    const float h11 = s3 - s2;
    return h00 * a.value + h10 * dt * a.outTangent + h01 * b.value + h11 * dt * b.inTangent;
}

const AnimationCurve& AnimationCurve::Linear() {
    static const AnimationCurve c{{0, 0, 1}, {1, 1, 1}};
    return c;
}

const AnimationCurve& AnimationCurve::StrongInOut() {
    static const AnimationCurve c{{0, 0, 0.03f}, {0.5f, 0.5f, 3.2572f}, {1, 1, 0.03f}};
    return c;
}

const AnimationCurve& AnimationCurve::StrongOut() {
    static const AnimationCurve c{{0, 0, 13.802f},
                                  {0.046708f, 0.397313f, 5.873408f},
                                  {0.142181f, 0.706692f, 2.313627f},
                                  {0.248354f, 0.853929f, 0.914154f},
                                  {0.475103f, 0.954047f, 0.264541f},
                                  {1, 1, 0.03f}};
    return c;
}

const AnimationCurve& AnimationCurve::InBack() {
    // The negative first slope dips below the start before rising: about -0.094 at t = 0.25.
    static const AnimationCurve c{{0, 0, -1.1095f}, {1, 1, 2}};
    return c;
}

const AnimationCurve& AnimationCurve::Wobble() {
    static const AnimationCurve c{{0, 0, 11.01978f, 30.762779f}, {0.080544f, 1, 0},   {0.315324f, -0.75f, 0},
                                  {0.561411f, 0.5f, 0},           {0.75f, -0.25f, 0}, {0.90869f, 0.136161f, 0},
                                  {1, 0, -4.159244f, -1.351373f}};
    return c;
}

const AnimationCurve& AnimationCurve::InOut() {
    static const AnimationCurve c{{0, 0, 0}, {1, 1, 0}};
    return c;
}

}  // namespace ui
