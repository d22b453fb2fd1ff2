/*
 * Runs one feedback form from opening to the answer of a send. SendForm rebuilds CurrentReport
 * from nothing, lets event handlers and field components fill it, adds the typed inputs, scrubs
 * the result and passes its JSON to Send or the gateway. The sending_ flag spans the time until
 * done runs, and a call in between returns at once. Success closes the form and empties its
 * inputs; failure leaves both as they are, so the text can be sent again.
 */
#include "social/panels/FeedbackForm.h"

#include "backend/PlayFabGateway.h"
#include "platform/backend/FeedbackScrubber.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/ui/widgets/InputField.h"
#include "social/panels/FeedbackFormField.h"

bool FeedbackForm::IsOpen() const { return Body ? Body->activeSelf() : gameObject()->activeSelf(); }

void FeedbackForm::Open() {
    if (Body) Body->SetActive(true);
    for (auto* f : gameObject()->GetComponents<FeedbackFormField>()) f->FormOpened(*this);
    OnFormOpened.Raise();
}

void FeedbackForm::Close() {
    if (Body) Body->SetActive(false);
    for (auto* f : gameObject()->GetComponents<FeedbackFormField>()) f->FormClosed(*this);
    for (auto& in : Inputs)
        if (in.Field) in.Field->SetText("");
    OnFormClosed.Raise();
}

// Works on CurrentReport, which SendForm replaces, so a category has to be set from
// OnFormSubmitted or later. An unknown name files under the first category; an empty list leaves
// both fields empty.
void FeedbackForm::SetCategory(const std::string& name) {
    CurrentReport.CategoryId.clear();
    CurrentReport.CategoryName.clear();
    const Category* pick = Categories.empty() ? nullptr : &Categories.front();
    for (const auto& c : Categories)
        if (c.Name == name) pick = &c;
    if (!pick) return;
    CurrentReport.CategoryId = pick->Id;
    CurrentReport.CategoryName = pick->Name;
}

void FeedbackForm::SendForm() {
    if (sending_) return;
    CurrentReport = FeedbackReport{};
    OnFormSubmitted.Raise();
    for (auto* f : gameObject()->GetComponents<FeedbackFormField>()) f->FormSubmitted(*this);
    if (!Inputs.empty()) {
        FeedbackSection& s = CurrentReport.AddSection(InputsSectionTitle, InputsSortOrder);
        for (const auto& in : Inputs) {
            if (!in.Field) continue;
            const std::string& text = in.Field->text();
            s.Lines.push_back(in.Label + ": " + (in.LastFourOnly ? backend::FeedbackScrubber::LastFour(text) : text));
        }
    }
    // Comes after the last text is added; anything put in later would leave unscrubbed.
    CurrentReport.Scrub(KnownSecrets());
    sending_ = true;
    // The answer can come after the form is destroyed; the Ref then tests false and done does
    // nothing.
    engine::Ref<FeedbackForm> self(this);
    auto done = [self](bool ok) {
        if (!self) return;
        // Cleared before the events, so a handler may start the next send.
        self->sending_ = false;
        if (!ok) {
            self->OnSubmissionFailed.Raise();
            return;
        }
        self->OnSubmissionSucceeded.Raise();
        self->Close();
    };
    const nlohmann::json report = CurrentReport.ToJson();
    if (Send) Send(report, done);
    else SendThroughGateway(report, done);
}

std::vector<std::string> FeedbackForm::KnownSecrets() {
    std::vector<std::string> out;
    if (PlayFabGateway* gw = PlayFabGateway::Get()) {
        out.push_back(gw->SessionTicket);
        out.push_back(gw->PlayerEmail);
    }
    return out;
}

void FeedbackForm::SendThroughGateway(const nlohmann::json& report, std::function<void(bool)> done) {
    PlayFabGateway* gw = PlayFabGateway::Get();
    if (!gw) {
        engine::Debug::LogError("No gateway to send the feedback through");
        done(false);
        return;
    }
    gw->ExecuteFunction(
        "SendFeedback", report, false, false, [done](const nlohmann::json& answer) { done(PlayFabGateway::LogFunctionResult(answer)); },
        [done](const backend::Error& e) {
            engine::Debug::LogError("Feedback not sent: " + e.ErrorReport());
            done(false);
        });
}
