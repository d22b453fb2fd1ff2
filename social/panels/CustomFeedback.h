#pragma once
// What one feedback form adds to the generic form: the checks of its category ("Coin": a bank
// card number; "Recovery": the four fields of the lost account; any other: a long enough
// description), the reported player and text of a player or chat report, and the messages after
// a send. On the object named "ReportChat" it is the form a clan line reports to.
#include <string>

#include "platform/engine/Object.h"
#include "social/panels/ChatReportForm.h"

class FeedbackForm;
class Localization;
namespace ui {
class InputField;
class NotificationDialog;
}  // namespace ui

class CustomFeedback : public ChatReportForm {
public:
    engine::Ref<FeedbackForm> MyFeedbackForm;
    std::string Category;
    std::string PostFeedBackMessage = "FeedbackSent";
    int MinimumDetailLength = 10;
    engine::Ref<ui::InputField> Details, Name, LevelHokm, LevelShelem, Device, BankNumber;
    std::string ChatPlayerId, ChatText;
    Localization* Translator = nullptr;  // null: the app's translation asset

    void SetInappropriatePlayer(const std::string& player_id, const std::string& player_text) override;
    void ShowForm() override;
    void Submit();
    void OnSubmitForm();
    void OnSubmissionSucceeded();
    void OnSubmissionFailed();
    void OnClosedForm();

    // The first problem of the fields for the category, shown in "ErrorDialog"; false then.
    bool CheckFields();

private:
    void ShowIn(const char* dialog, const std::string& text);
};
