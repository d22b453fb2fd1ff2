/*
 * Keeps the value inside the range by passing each stored value through Clamp, and raises the
 * event only when the clamped result differs.
 */
#include "platform/ui/widgets/Slider.h"

#include <algorithm>
#include <cmath>

namespace ui {

float Slider::Clamp(float v) const {
    // NaN would survive std::clamp, so it falls back to the minimum.
    if (std::isnan(v)) v = minValue_;
    v = std::clamp(v, minValue_, maxValue_);
    return wholeNumbers ? std::round(v) : v;
}

void Slider::SetRange(float min, float max) {
    if (min > max) std::swap(min, max);
    minValue_ = min;
    maxValue_ = max;
    SetValue(value_);
}

void Slider::SetValueWithoutNotify(float v) { value_ = Clamp(v); }

void Slider::SetValue(float v) {
    float nv = Clamp(v);
    if (nv == value_) return;
    value_ = nv;
    onValueChanged.Raise(value_);
}

float Slider::normalizedValue() const {
    // An empty range gives 0 instead of dividing by zero.
    return maxValue_ > minValue_ ? (value_ - minValue_) / (maxValue_ - minValue_) : 0;
}

}  // namespace ui
