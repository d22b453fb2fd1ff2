#pragma once
// A curve of keyframes joined by cubic Hermite segments: maps a time to a value. Tweens use it to map
// the elapsed fraction (0..1) to progress (0 at the start value, 1 at the end value; it may leave
// that range, e.g. to overshoot or to swing back).
#include <initializer_list>
#include <vector>

namespace ui {

struct Keyframe {
    float time = 0;
    float value = 0;
    float inTangent = 0;   // slope arriving at the key
    float outTangent = 0;  // slope leaving the key
    constexpr Keyframe() = default;
    // One slope for both sides.
    constexpr Keyframe(float t, float v, float slope = 0) : time(t), value(v), inTangent(slope), outTangent(slope) {}
    constexpr Keyframe(float t, float v, float in, float out) : time(t), value(v), inTangent(in), outTangent(out) {}
};

class AnimationCurve {
public:
    AnimationCurve() = default;
    AnimationCurve(std::initializer_list<Keyframe> keys);
    explicit AnimationCurve(std::vector<Keyframe> keys);

    // Keeps the keys sorted by time; a key at an existing time replaces it.
    void AddKey(Keyframe k);
    const std::vector<Keyframe>& keys() const { return keys_; }
    int length() const { return static_cast<int>(keys_.size()); }

    // Value at time t; before the first key the first value, after the last key the last value;
    // an empty curve is 0.
    float Evaluate(float t) const;

    // Named curves shared by every tween of the app (immutable).
    static const AnimationCurve& Linear();
    static const AnimationCurve& StrongInOut();
    static const AnimationCurve& StrongOut();
    static const AnimationCurve& InBack();
    // Swings to the end value and back, settling on the start value (a pulse).
    static const AnimationCurve& Wobble();
    // Plain smooth in-out (zero slope at both ends).
    static const AnimationCurve& InOut();

private:
    std::vector<Keyframe> keys_;
};

}  // namespace ui
