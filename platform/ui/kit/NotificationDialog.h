#pragma once
// A notice with a title and a description. OpenWindow shows it (activates its object), CloseWindow
// hides it (deactivates it). With timer > 0 an open dialog closes itself after that many seconds.
// UpdateUI() writes the title and description into their texts.
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"

namespace ui {

class Text;

class NotificationDialog : public engine::Cloneable<NotificationDialog> {
public:
    std::string titleText;
    std::string descriptionText;
    engine::Ref<Text> titleObject;
    engine::Ref<Text> descriptionObject;
    float timer = 0;
    engine::Event<> onOpen;
    engine::Event<> onClose;

    bool isOn() const { return isOn_; }
    void OpenWindow();
    void CloseWindow();
    // Sets both texts and opens.
    void Show(std::string title, std::string description);
    void UpdateUI();

    void OnEnable() override;

private:
    engine::Routine CloseLater(float seconds);
    bool isOn_ = false;
};

}  // namespace ui
