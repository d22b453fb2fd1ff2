#pragma once
// The feedback form: its body with the text inputs, the board categories a report is filed
// under, and the report it builds and sends. SendForm starts a new report, raises OnFormSubmitted
// (the form's owner files it and adds its sections), lets every FeedbackFormField on the form's
// object add its part, writes the inputs, scrubs every text and hands it to Send; the outcome
// raises OnSubmissionSucceeded (the form then closes) or OnSubmissionFailed.
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/Object.h"
#include "social/panels/FeedbackReport.h"

namespace engine {
class GameObject;
}
namespace ui {
class InputField;
}

class FeedbackForm : public engine::Component {
public:
    struct Category {
        std::string Id, Name;
    };
    struct Input {
        std::string Label;
        engine::Ref<ui::InputField> Field;
        bool LastFourOnly = false;  // a card number: only its last four digits go
    };
    // Posts one report; done(true) once the service has kept it.
    using Sender = std::function<void(const nlohmann::json& report, std::function<void(bool ok)> done)>;

    engine::Ref<engine::GameObject> Body;  // shown while the form is open
    std::vector<Category> Categories;      // the board's; the first one when no name matches
    std::vector<Input> Inputs;
    std::string InputsSectionTitle = "Form";
    int InputsSortOrder = 0;
    FeedbackReport CurrentReport;
    Sender Send;  // empty: the server function "SendFeedback" through the gateway

    engine::Event<> OnFormOpened, OnFormSubmitted, OnSubmissionSucceeded, OnSubmissionFailed, OnFormClosed;

    bool IsOpen() const;
    bool IsSending() const { return sending_; }
    void Open();
    void Close();
    void SendForm();
    // Files CurrentReport under the category of that name.
    void SetCategory(const std::string& name);
    // The exact secrets this app holds (session ticket, the own e-mail address), kept out of
    // every report.
    static std::vector<std::string> KnownSecrets();

private:
    static void SendThroughGateway(const nlohmann::json& report, std::function<void(bool)> done);
    bool sending_ = false;
};
