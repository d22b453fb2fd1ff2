#pragma once
// A bar filled from 0 to maxValue; fill() is the fraction shown. UpdateUI() writes it into the
// bar's fill image and its optional percentage text.
#include "platform/engine/Object.h"
#include "platform/engine/Component.h"

namespace ui {

class Image;
class Text;

class ProgressBar : public engine::Cloneable<ProgressBar> {
public:
    engine::Ref<Image> loadingBar;
    engine::Ref<Text> textPercent;
    bool showPercent = false;

    float maxValue() const { return maxValue_; }
    void SetMaxValue(float m);  // 0 or less: ignored with a warning
    float currentValue() const { return current_; }
    // Clamped to 0..maxValue; updates the bar.
    void SetValue(float v);
    float fill() const { return maxValue_ > 0 ? current_ / maxValue_ : 0; }
    void UpdateUI();

private:
    float current_ = 0, maxValue_ = 100;
};

}  // namespace ui
