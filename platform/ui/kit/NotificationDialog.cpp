/*
 * Shows a notice and closes it through a coroutine when a timer is set. OpenWindow() starts the
 * countdown, and OnEnable() starts it again when an open dialog's object comes back.
 */
#include "platform/ui/kit/NotificationDialog.h"

#include "platform/engine/GameObject.h"
#include "platform/ui/widgets/Text.h"

namespace ui {

void NotificationDialog::UpdateUI() {
    if (titleObject) titleObject->text = titleText;
    if (descriptionObject) descriptionObject->text = descriptionText;
}

void NotificationDialog::OpenWindow() {
    UpdateUI();
    gameObject()->SetActive(true);
    const bool was = isOn_;
    isOn_ = true;
    // The object can still be inactive under a hidden parent; the countdown then waits for
    // OnEnable().
    if (timer > 0 && isActiveAndEnabled()) {
        // Reopening restarts the full time; otherwise the earlier countdown would close the dialog
        // too soon.
        StopAllCoroutines();
        StartCoroutine(CloseLater(timer));
    }
    if (!was) onOpen.Raise();
}

void NotificationDialog::CloseWindow() {
    if (!isOn_) return;
    isOn_ = false;
    StopAllCoroutines();
    gameObject()->SetActive(false);
    onClose.Raise();
}

void NotificationDialog::Show(std::string title, std::string description) {
    titleText = std::move(title);
    descriptionText = std::move(description);
    OpenWindow();
}

void NotificationDialog::OnEnable() {
    // Shown again with its panel: the countdown the hiding stopped starts over.
    if (isOn_ && timer > 0) StartCoroutine(CloseLater(timer));
}

engine::Routine NotificationDialog::CloseLater(float seconds) {
    co_await engine::WaitForSeconds(seconds);
    CloseWindow();
}

}  // namespace ui
