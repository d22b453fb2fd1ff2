#pragma once
// What a tween uses to turn its elapsed fraction into progress: a named ease or any keyframe curve.
#include <memory>

#include "platform/ui/tween/AnimationCurve.h"

namespace ui {

enum class EaseType {
    Linear,
    StrongInOut,
    StrongOut,
    InBack,
    Wobble,
    InOut,     // smooth in-out
    OutBack,   // overshoots the end a little, then settles
    InOutSine,
    OutQuad,
    Custom,    // a keyframe curve given by the caller
};

class Easing {
public:
    Easing() : Easing(EaseType::Linear) {}
    Easing(EaseType type);  // NOLINT: implicit on purpose, SetEase(EaseType::StrongOut)
    Easing(const AnimationCurve& curve);
    Easing(std::shared_ptr<const AnimationCurve> curve);

    float Evaluate(float t) const { return curve_ ? curve_->Evaluate(t) : EvaluateFormula(t); }
    EaseType type() const { return type_; }
    // The curve when the easing is curve based (all but OutBack, InOutSine, OutQuad).
    const AnimationCurve* curve() const { return curve_; }

private:
    float EvaluateFormula(float t) const;
    EaseType type_ = EaseType::Linear;
    const AnimationCurve* curve_ = nullptr;
    std::shared_ptr<const AnimationCurve> owned_;
};

}  // namespace ui
