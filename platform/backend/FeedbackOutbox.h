#pragma once
// The service's feedback outbox. The server function "SendFeedback" takes a report from the
// signed-in player, scrubs its texts (FeedbackScrubber), keeps it under the session's player and,
// when the setting "feedback_mail" holds an address, queues it as a mail in the outbox.
//
// "SendFeedback" {Title, Category, CategoryId?, Sections [{Title, SortOrder, Lines [text]}],
//                 Attachments? [{Name, Text}]} -> {ReportId}
// A report of the wrong shape or size is request error 1000, and nothing is kept.
//
// A relay (the server's) takes the reports not yet relayed and marks each one it delivered.
#include <cstddef>
#include <string>
#include <vector>

#include "platform/backend/Call.h"
#include "platform/backend/ServiceContext.h"

namespace backend {

class ServiceCore;

struct FeedbackEntry {
    std::string id, player;
    double created = 0;
    Json report;  // as kept: scrubbed, with "Player" the sender's id
    bool relayed = false;
};

class FeedbackOutbox {
public:
    static void Register(FunctionTable& functions, ServiceContext& ctx);

    // Oldest first; pendingOnly: the ones no relay has delivered yet.
    static std::vector<FeedbackEntry> Reports(ServiceCore& core, bool pendingOnly, std::size_t limit = 100);
    static void MarkRelayed(ServiceCore& core, const std::string& id);
    // A failed delivery, counted; the report stays pending.
    static void MarkAttempt(ServiceCore& core, const std::string& id);
    // The report as plain text: the title, each section by sort order with its lines, then the
    // attachments.
    static std::string Text(const Json& report);

    static constexpr std::size_t kMaxSections = 16, kMaxLines = 64, kMaxLine = 2000;
    static constexpr std::size_t kMaxAttachments = 2, kMaxAttachment = 128 * 1024;
};

}  // namespace backend
