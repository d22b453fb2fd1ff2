#pragma once
// A yes/no question on a modal window: Ask() opens it with the question and runs exactly one of the
// two answers (or neither when the window is closed otherwise), then forgets both.
#include <functional>
#include <string>

#include "platform/ui/kit/ModalWindow.h"

namespace ui {

class ConfirmDialog : public engine::Cloneable<ConfirmDialog, ModalWindow> {
public:
    void Ask(std::string title, std::string question, std::function<void()> onYes,
             std::function<void()> onNo = nullptr);
    bool pending() const { return static_cast<bool>(yes_) || static_cast<bool>(no_); }

    void Confirm() override;
    void Cancel() override;
    void CloseWindow() override;

private:
    std::function<void()> yes_, no_;
};

}  // namespace ui
