#pragma once
// The report form a clan line hands itself to, on the scene object named "ReportChat"; the
// feedback screens provide it.
#include <string>

#include "platform/engine/Component.h"

class ChatReportForm : public engine::Component {
public:
    virtual void SetInappropriatePlayer(const std::string& player_id, const std::string& text) = 0;
    virtual void ShowForm() = 0;
};
