/*
 * Shows and hides a dialog's object and turns button clicks into virtual Confirm() and Cancel()
 * calls, so subclasses can override the response. isOn_ makes onOpen and onClose fire once per
 * change.
 */
#include "platform/ui/kit/ModalWindow.h"

#include "platform/engine/GameObject.h"
#include "platform/ui/widgets/Button.h"
#include "platform/ui/widgets/Image.h"
#include "platform/ui/widgets/Text.h"

namespace ui {

void ModalWindow::Awake() { WireButtons(); }

void ModalWindow::WireButtons() {
    // Unhooks from the remembered buttons, since confirmButton and cancelButton may already point
    // to replacements.
    if (hookedConfirm_) hookedConfirm_->onClick.Remove(confirmHook_);
    if (hookedCancel_) hookedCancel_->onClick.Remove(cancelHook_);
    confirmHook_ = cancelHook_ = 0;
    hookedConfirm_ = confirmButton;
    hookedCancel_ = cancelButton;
    // The handlers hold a Ref and test it, so a click after the window is gone does nothing.
    engine::Ref<ModalWindow> self(this);
    if (hookedConfirm_)
        confirmHook_ = hookedConfirm_->onClick.Add([self] {
            if (self) self->Confirm();
        });
    if (hookedCancel_)
        cancelHook_ = hookedCancel_->onClick.Add([self] {
            if (self) self->Cancel();
        });
}

void ModalWindow::UpdateUI() {
    if (titleObject) titleObject->text = titleText;
    if (descriptionObject) descriptionObject->text = descriptionText;
    if (iconObject && !icon.empty()) iconObject->SetSprite(icon);
}

void ModalWindow::OpenWindow() {
    UpdateUI();
    gameObject()->SetActive(true);
    if (isOn_) return;
    isOn_ = true;
    onOpen.Raise();
}

void ModalWindow::CloseWindow() {
    if (!isOn_) return;
    // Cleared before the event, so a CloseWindow() call from an onClose handler returns at once.
    isOn_ = false;
    gameObject()->SetActive(false);
    onClose.Raise();
}

void ModalWindow::Confirm() {
    onConfirm.Raise();
    if (closeOnConfirm) CloseWindow();
}

void ModalWindow::Cancel() {
    onCancel.Raise();
    if (closeOnCancel) CloseWindow();
}

}  // namespace ui
