/*
 * Holds a value between 0 and a positive maximum and shows its fraction in the bar.
 */
#include "platform/ui/widgets/ProgressBar.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Log.h"
#include "platform/ui/widgets/Image.h"
#include "platform/ui/widgets/Text.h"

namespace ui {

void ProgressBar::SetMaxValue(float m) {
    // Written as a negation so that NaN is refused too.
    if (!(m > 0)) {
        engine::Debug::LogWarning("ProgressBar: the largest value must be above 0");
        return;
    }
    maxValue_ = m;
    // Clamps again: a value of 80 under a new maximum of 50 becomes 50, a full bar.
    SetValue(current_);
}

void ProgressBar::SetValue(float v) {
    current_ = std::isnan(v) ? 0 : std::clamp(v, 0.0f, maxValue_);
    UpdateUI();
}

void ProgressBar::UpdateUI() {
    if (loadingBar) loadingBar->SetFillAmount(fill());
    if (textPercent && showPercent)
        textPercent->text = std::to_string(static_cast<int>(std::lround(fill() * 100))) + "%";
}

}  // namespace ui
