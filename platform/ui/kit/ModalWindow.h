#pragma once
// A modal window: title, description, icon, a confirm and a cancel button. Its buttons (when set)
// are wired at its first Awake; Confirm()/Cancel() raise onConfirm/onCancel and close the window
// (unless closeOnConfirm / closeOnCancel is off). Open and close as NotificationDialog.
#include <cstdint>
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/Object.h"

namespace ui {

class Text;
class Image;
class Button;

class ModalWindow : public engine::Cloneable<ModalWindow> {
public:
    std::string titleText;
    std::string descriptionText;
    std::string icon;  // sprite name
    engine::Ref<Text> titleObject;
    engine::Ref<Text> descriptionObject;
    engine::Ref<Image> iconObject;
    engine::Ref<Button> confirmButton;
    engine::Ref<Button> cancelButton;
    bool closeOnConfirm = true;
    bool closeOnCancel = true;
    engine::Event<> onOpen;
    engine::Event<> onClose;
    engine::Event<> onConfirm;
    engine::Event<> onCancel;

    bool isOn() const { return isOn_; }
    void OpenWindow();
    virtual void CloseWindow();
    virtual void Confirm();
    virtual void Cancel();
    void UpdateUI();
    // Hooks the confirm and cancel buttons (again, after they were replaced).
    void WireButtons();

    void Awake() override;

private:
    bool isOn_ = false;
    std::uint64_t confirmHook_ = 0, cancelHook_ = 0;
    engine::Ref<Button> hookedConfirm_, hookedCancel_;
};

}  // namespace ui
