/*
 * Sends a press through SetIsOn, which stores the new state before listeners hear of it.
 */
#include "platform/ui/widgets/Toggle.h"

namespace ui {

void Toggle::SetIsOn(bool on) {
    if (isOn_ == on) return;
    isOn_ = on;
    onValueChanged.Raise(on);
}

bool Toggle::Click() {
    if (!IsInteractable()) return false;
    SetIsOn(!isOn_);
    return true;
}

}  // namespace ui
