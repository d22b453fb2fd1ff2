/*
 * Holds the two answers of a question until one is chosen or the window closes.
 */
#include "platform/ui/kit/ConfirmDialog.h"

namespace ui {

void ConfirmDialog::Ask(std::string title, std::string question, std::function<void()> onYes,
                        std::function<void()> onNo) {
    titleText = std::move(title);
    descriptionText = std::move(question);
    yes_ = std::move(onYes);
    no_ = std::move(onNo);
    OpenWindow();
}

void ConfirmDialog::Confirm() {
    // Both answers are cleared before anything else runs, and the chosen one is called last, so it
    // can call Ask() again without losing the new question.
    auto fn = std::move(yes_);
    yes_ = no_ = nullptr;
    onConfirm.Raise();
    if (closeOnConfirm) ModalWindow::CloseWindow();
    if (fn) fn();
}

void ConfirmDialog::Cancel() {
    auto fn = std::move(no_);
    yes_ = no_ = nullptr;
    onCancel.Raise();
    if (closeOnCancel) ModalWindow::CloseWindow();
    if (fn) fn();
}

void ConfirmDialog::CloseWindow() {
    yes_ = no_ = nullptr;
    ModalWindow::CloseWindow();
}

}  // namespace ui
