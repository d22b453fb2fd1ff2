#pragma once
// The rolling log: a long-lived component that copies every engine log line into FullLog once
// the backend gateway has its title data, keeps FullLog near MaxLogSize characters, and mails it
// with a description of the device for errors and exceptions (and for every line carrying
// Constants::IMPORTANT_LOG). The feedback form attaches FullLog to its reports.
//
// Mails are throttled: one line is mailed at most once per MailInterval seconds, at most
// MaxMailsPerRun mails go out in a run, and the mail transport's own failure lines are never
// mailed, so a failing mail cannot start a loop of mails.
#include <map>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Log.h"

class LogHandler : public engine::Component {
public:
    // Per app: the live handler, or null.
    static LogHandler*& instance();

    std::string FullLog = "Time:";
    // Characters (bytes of UTF-8); 0 or less: no limit.
    int MaxLogSize = 30000;
    // A line containing any of these (empty entries aside) is not recorded.
    std::vector<std::string> IgnoredLogs;
    // Error mails go to the title data's "EmailName" when it holds an address, else here.
    std::string RecepientEmailLog;
    std::string RecepientEmailFeedback;
    double MailInterval = 600;  // seconds (unscaled) before the same line is mailed again
    int MaxMailsPerRun = 20;

    void Awake() override;
    void OnDestroy() override;

    void HandleLogsForEmail(const std::string& logString, const std::string& stackTrace, engine::LogType type);
    // Mails FullLog with the device description; returns at once.
    void SendLogs(const std::string& recepient);

    int mailsSent() const { return mailsSent_; }

private:
    void Trim();
    void Append(std::string entry);
    void Mail(const std::string& recepient, const std::string& line);

    bool registered_ = false;
    int mailsSent_ = 0;
    std::map<std::string, double> lastMailed_;
};
