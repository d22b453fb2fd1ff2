#pragma once
// A value between minValue and maxValue; onValueChanged is raised with the new value when it changes.
#include "platform/engine/Event.h"
#include "platform/ui/widgets/Selectable.h"

namespace ui {

class Slider : public engine::Cloneable<Slider, Selectable> {
public:
    Slider() = default;
    Slider(float min, float max, float value = 0) : minValue_(min), maxValue_(max) { SetValueWithoutNotify(value); }

    engine::Event<float> onValueChanged;
    bool wholeNumbers = false;

    float minValue() const { return minValue_; }
    float maxValue() const { return maxValue_; }
    void SetRange(float min, float max);  // swaps a reversed range; the value is clamped again
    float value() const { return value_; }
    // Clamped to the range (rounded with wholeNumbers).
    void SetValue(float v);
    void SetValueWithoutNotify(float v);
    // 0 at minValue, 1 at maxValue.
    float normalizedValue() const;
    void SetNormalizedValue(float n) { SetValue(minValue_ + (maxValue_ - minValue_) * n); }

private:
    float Clamp(float v) const;
    float minValue_ = 0, maxValue_ = 1, value_ = 0;
};

}  // namespace ui
