/*
 * Turns an elapsed fraction into progress, either through a keyframe curve or through a closed
 * formula. A non-null curve_ selects the curve; otherwise EvaluateFormula switches on type_. Named
 * curves are borrowed from AnimationCurve's statics, while a caller's curve is held through
 * owned_, so copies of an Easing share it and their curve_ stays valid.
 */
#include "platform/ui/tween/Easing.h"

#include <cmath>
#include <numbers>

namespace ui {

namespace {
const AnimationCurve* NamedCurve(EaseType t) {
    switch (t) {
        case EaseType::Linear: return &AnimationCurve::Linear();
        case EaseType::StrongInOut: return &AnimationCurve::StrongInOut();
        case EaseType::StrongOut: return &AnimationCurve::StrongOut();
        case EaseType::InBack: return &AnimationCurve::InBack();
        case EaseType::Wobble: return &AnimationCurve::Wobble();
        case EaseType::InOut: return &AnimationCurve::InOut();
        default: return nullptr;
    }
}
}  // namespace

// Custom without a curve has nothing to evaluate, so it becomes Linear.
Easing::Easing(EaseType type) : type_(type == EaseType::Custom ? EaseType::Linear : type), curve_(NamedCurve(type_)) {}

Easing::Easing(const AnimationCurve& curve)
    : type_(EaseType::Custom), owned_(std::make_shared<const AnimationCurve>(curve)) {
    // Set in the body because curve_ is declared before owned_ and would be initialised first.
    curve_ = owned_.get();
}

Easing::Easing(std::shared_ptr<const AnimationCurve> curve) : type_(EaseType::Custom), owned_(std::move(curve)) {
    if (!owned_) {
        type_ = EaseType::Linear;
        curve_ = NamedCurve(type_);
    } else {
        curve_ = owned_.get();
    }
}

float Easing::EvaluateFormula(float t) const {
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    switch (type_) {
        case EaseType::OutBack: {
            constexpr float c1 = 1.70158f, c3 = c1 + 1;
            const float u = t - 1;
            // At t = 0.5, u is -0.5 and the result about 1.088, already past the end value.
            return 1 + c3 * u * u * u + c1 * u * u;
        }
        case EaseType::InOutSine: return -(std::cos(std::numbers::pi_v<float> * t) - 1) / 2;
        case EaseType::OutQuad: return 1 - (1 - t) * (1 - t);
        default: return t;
    }
}

}  // namespace ui
