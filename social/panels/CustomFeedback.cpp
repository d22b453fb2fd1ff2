/*
 * Checks the fields of a feedback category before the form is sent, then adds the category and any
 * reported chat line to the report. Submit stops at the first failed check with an error dialog.
 * The reported player is held from SetInappropriatePlayer until the form closes, so it has to be
 * set before the report is filled.
 */
#include "social/panels/CustomFeedback.h"

#include "backend/PlayFabGateway.h"
#include "core/presentation/Localization.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/ui/kit/NotificationDialog.h"
#include "platform/ui/widgets/InputField.h"
#include "social/panels/FeedbackForm.h"
#include "social/panels/PanelSupport.h"

namespace {

std::string TextOf(const engine::Ref<ui::InputField>& f) { return f ? f->text() : std::string(); }

// Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx), so length limits go by
// characters and not bytes. A two-byte "é" (C3 A9) counts as 1.
std::size_t CodePoints(const std::string& s) {
    std::size_t n = 0;
    for (char c : s) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

}  // namespace

void CustomFeedback::SetInappropriatePlayer(const std::string& player_id, const std::string& player_text) {
    ChatPlayerId = player_id;
    ChatText = player_text;
}

void CustomFeedback::ShowForm() {
    if (MyFeedbackForm) MyFeedbackForm->Open();
}

void CustomFeedback::ShowIn(const char* dialog, const std::string& text) {
    // The dialogs start hidden, so they are looked for among the inactive objects too.
    for (auto* d : engine::GameObject::FindObjectsOfType<ui::NotificationDialog>(true)) {
        // Dialogs are picked by object name, and the first match shows the text. With no match the
        // text goes to the log.
        if (d->gameObject()->name != dialog) continue;
        PanelSupport::ShowText(d, text);
        return;
    }
    engine::Debug::LogWarning(std::string("No ") + dialog + " for: " + text);
}

bool CustomFeedback::CheckFields() {
    Localization& words = PanelSupport::Words(Translator);
    if (Category == "Coin") {
        // Three characters are refused, four are enough.
        if (CodePoints(TextOf(BankNumber)) <= 3) {
            ShowIn("ErrorDialog", words.Translate("ErrorFroushgahTitle"));
            return false;
        }
        return true;
    }
    if (Category == "Recovery") {
        for (const auto* f : {&LevelHokm, &LevelShelem, &Name, &Device}) {
            if (TextOf(*f).empty()) {
                ShowIn("ErrorDialog", PanelSupport::Format(words.Translate("RecoveryFieldsMandatory"), "4"));
                return false;
            }
        }
        // Recovery is for another account, so the name of the one now signed in cannot be right.
        if (TextOf(Name) == PlayFabOperation::UserName()) {
            ShowIn("ErrorDialog", words.Translate("RecoveryIncorrectName"));
            return false;
        }
        return true;
    }
    // A negative minimum is raised to 0 first; cast directly to size_t it would become huge and
    // refuse every text.
    if (CodePoints(TextOf(Details)) < static_cast<std::size_t>(std::max(0, MinimumDetailLength))) {
        ShowIn("ErrorDialog", PanelSupport::Format(words.Translate("ErrorMinimumNameLength"), std::to_string(MinimumDetailLength)));
        return false;
    }
    return true;
}

void CustomFeedback::Submit() {
    if (!CheckFields() || !MyFeedbackForm) return;
    MyFeedbackForm->SendForm();
}

void CustomFeedback::OnSubmitForm() {
    if (!MyFeedbackForm) return;
    MyFeedbackForm->SetCategory(Category);
    // The chat section is added only for a report about a player; other feedback goes without it.
    if (!ChatPlayerId.empty())
        MyFeedbackForm->CurrentReport.AddSection("Chat Info", 4).Lines = {"Reported player : " + ChatPlayerId, "Text : " + ChatText};
    if (PlayFabGateway* gw = PanelSupport::Gateway()) gw->ResetLastUpdate();
}

void CustomFeedback::OnSubmissionSucceeded() { ShowIn("MessageDialog", PanelSupport::Words(Translator).Translate(PostFeedBackMessage)); }

void CustomFeedback::OnSubmissionFailed() { ShowIn("ErrorDialog", PanelSupport::Words(Translator).Translate("ErrorGeneric")); }

void CustomFeedback::OnClosedForm() {
    // Cleared on close, otherwise the next ordinary feedback would carry the earlier player and
    // text.
    ChatPlayerId.clear();
    ChatText.clear();
}
