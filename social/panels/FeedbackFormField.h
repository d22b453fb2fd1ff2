#pragma once
// A field of a feedback form that adds its own part to the report: the form calls it when it
// opens, for each report it builds, and when it closes.
#include "platform/engine/Component.h"

class FeedbackForm;

class FeedbackFormField : public engine::Component {
public:
    virtual void FormOpened(FeedbackForm&) {}
    virtual void FormSubmitted(FeedbackForm& form) = 0;
    virtual void FormClosed(FeedbackForm&) {}
};
