#pragma once
// The form field that adds who reports and from where: "Reporter Info" (name and backend id; the
// e-mail address stays with the account on the service), "Player Data" (XP, level and tier of
// both games, coins), "Game Info" (the app version), titles the report with the display name and
// attaches the rolling log as "log.txt".
#include <string>

#include "social/panels/FeedbackFormField.h"

class ReporterInfoCollector : public FeedbackFormField {
public:
    std::string SectionTitle = "Reporter Info";
    int SortOrder = 1;

    void FormSubmitted(FeedbackForm& form) override;
};
