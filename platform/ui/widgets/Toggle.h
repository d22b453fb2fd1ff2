#pragma once
// An on/off switch; onValueChanged is raised with the new state when it changes.
#include "platform/engine/Event.h"
#include "platform/ui/widgets/Selectable.h"

namespace ui {

class Toggle : public engine::Cloneable<Toggle, Selectable> {
public:
    engine::Event<bool> onValueChanged;

    bool isOn() const { return isOn_; }
    void SetIsOn(bool on);
    void SetIsOnWithoutNotify(bool on) { isOn_ = on; }
    // A press: flips the state when interactable; true when taken.
    bool Click();

private:
    bool isOn_ = false;
};

}  // namespace ui
