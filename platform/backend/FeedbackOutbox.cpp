/*
 * Takes in players' feedback reports, keeps them in the store and lets a relay work through them.
 * SendFeedback rebuilds the report from checked and scrubbed fields, stores it as JSON and, when a
 * mail address is configured, queues a readable copy. The relay side lists reports, counts
 * attempts and marks successes by report id. A report is pending as long as its relayed column is
 * NULL.
 */
#include "platform/backend/FeedbackOutbox.h"

#include <algorithm>

#include "platform/backend/Accounts.h"
#include "platform/backend/Error.h"
#include "platform/backend/ErrorCode.h"
#include "platform/backend/FeedbackScrubber.h"
#include "platform/backend/ServiceCore.h"

namespace backend {

namespace {

constexpr const char* InsertReport =
    "INSERT INTO feedback_reports (id, player, created, category, report, relayed, attempts) VALUES (?, ?, ?, ?, ?, NULL, 0)";
// EntryOf reads these columns by position, so both SELECT statements must keep the same column
// order. Sorting by id after created gives reports with equal times a fixed order, which matters
// when LIMIT cuts the list.
constexpr const char* PendingReports =
    "SELECT id, player, created, report, relayed FROM feedback_reports WHERE relayed IS NULL ORDER BY created, id LIMIT ?";
constexpr const char* AllReports =
    "SELECT id, player, created, report, relayed FROM feedback_reports ORDER BY created, id LIMIT ?";
constexpr const char* MarkReportRelayed = "UPDATE feedback_reports SET relayed = ? WHERE id = ?";
constexpr const char* CountReportAttempt = "UPDATE feedback_reports SET attempts = attempts + 1 WHERE id = ?";
constexpr const char* QueueMail =
    "INSERT INTO mail_outbox (id, recipient, subject, body, created, sent, attempts) VALUES (?, ?, ?, ?, ?, NULL, 0)";

// Ends the request with InvalidParams. Being noreturn, it lets the callers carry on below a check
// as if it had passed.
[[noreturn]] void Refuse(const std::string& why) { throw ServiceError(ErrorCode::InvalidParams, "feedback: " + why); }

// The limit counts bytes, not characters, and applies to the text as sent, before scrubbing.
std::string Bounded(const Json& v, const char* what, std::size_t most) {
    if (!v.is_string()) Refuse(std::string(what) + " is not a text");
    std::string s = v.get<std::string>();
    if (s.size() > most) Refuse(std::string(what) + " is too long");
    return FeedbackScrubber::Scrub(s);
}

// Letters, digits, dot, underscore and hyphen only, so a name cannot hold a path separator. The
// first character may not be a dot, which also rules out "..": "log-1.txt" passes, ".log" and
// "a/b" do not.
bool PlainName(const std::string& n) {
    if (n.empty() || n.size() > 64 || n.front() == '.') return false;
    return std::all_of(n.begin(), n.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-';
    });
}

// The report as the service keeps it: every text scrubbed, nothing beyond the known fields.
Json Clean(const Json& in, const std::string& player) {
    // The result is built anew instead of editing the input, so unknown fields are never stored.
    // Player comes from the call, and a Player field in the input is ignored.
    if (!in.is_object()) Refuse("the report is not an object");
    Json r{{"Player", player},
           {"Title", Bounded(in.value("Title", Json("")), "Title", 200)},
           {"Category", Bounded(in.value("Category", Json("")), "Category", 100)},
           {"CategoryId", Bounded(in.value("CategoryId", Json("")), "CategoryId", 100)},
           {"Sections", Json::array()},
           {"Attachments", Json::array()}};
    // A missing list counts as empty, while one of the wrong type is refused. The size is checked
    // before the loop, so an oversized list costs no scrubbing.
    const Json sections = in.value("Sections", Json::array());
    if (!sections.is_array() || sections.size() > FeedbackOutbox::kMaxSections) Refuse("Sections is not a short list");
    for (const auto& s : sections) {
        if (!s.is_object()) Refuse("a section is not an object");
        const Json lines = s.value("Lines", Json::array());
        if (!lines.is_array() || lines.size() > FeedbackOutbox::kMaxLines) Refuse("Lines is not a short list");
        // Fetched as Json rather than as a number, so a wrong type reaches the check below and
        // gets a proper refusal. A value such as 1.5 is refused too.
        const Json order = s.value("SortOrder", Json(0));
        if (!order.is_number_integer()) Refuse("SortOrder is not a number");
        Json out{{"Title", Bounded(s.value("Title", Json("")), "a section title", 100)},
                 {"SortOrder", order.get<long long>()},
                 {"Lines", Json::array()}};
        for (const auto& l : lines) out["Lines"].push_back(Bounded(l, "a line", FeedbackOutbox::kMaxLine));
        r["Sections"].push_back(std::move(out));
    }
    const Json attachments = in.value("Attachments", Json::array());
    if (!attachments.is_array() || attachments.size() > FeedbackOutbox::kMaxAttachments) Refuse("Attachments is not a short list");
    for (const auto& a : attachments) {
        if (!a.is_object()) Refuse("an attachment is not an object");
        const std::string name = a.value("Name", std::string());
        if (!PlainName(name)) Refuse("an attachment name is not a plain file name");
        r["Attachments"].push_back({{"Name", name}, {"Text", Bounded(a.value("Text", Json("")), "an attachment", FeedbackOutbox::kMaxAttachment)}});
    }
    return r;
}

FeedbackEntry EntryOf(const StoreRow& row) {
    FeedbackEntry e{Store::Text(row[0]), Store::Text(row[1]), Store::Real(row[2]), Json::object(), !Store::IsNull(row[4])};
    // Parsing with exceptions off yields a discarded value on bad text. It becomes an empty
    // object, so one unreadable row does not stop the whole listing.
    e.report = Json::parse(Store::Text(row[3]), nullptr, false);
    if (e.report.is_discarded()) e.report = Json::object();
    return e;
}

}  // namespace

// The handler holds ctx by reference, so the context must outlive the function table.
void FeedbackOutbox::Register(FunctionTable& functions, ServiceContext& ctx) {
    functions.Add("SendFeedback", [&ctx](FunctionCall& f) {
        const Json report = Clean(f.param, f.call.player);
        const std::string id = ServiceContext::NewId();
        ctx.store.Execute(InsertReport, {id, f.call.player, ctx.Now(), report["Category"].get<std::string>(), report.dump()});
        // Mail is optional: with no address set, or an invalid one, the report is still stored and
        // the player still gets its id.
        if (auto to = ctx.Setting("feedback_mail"); to && Accounts::ValidEmail(*to)) {
            const std::string subject = "Feedback (" + report["Category"].get<std::string>() + ") from " + report["Title"].get<std::string>();
            ctx.store.Execute(QueueMail, {ServiceContext::NewId(), *to, subject, Text(report), ctx.Now()});
        }
        f.Log("Feedback " + id + " kept");
        return Json{{"ReportId", id}};
    });
}

std::vector<FeedbackEntry> FeedbackOutbox::Reports(ServiceCore& core, bool pendingOnly, std::size_t limit) {
    return InTransactionRetried(core.store(), [&] {
        // The list is created inside the transaction body, so a repeated run starts empty and
        // cannot return rows twice.
        std::vector<FeedbackEntry> out;
        for (const auto& row : core.store().Query(pendingOnly ? PendingReports : AllReports, {std::int64_t(limit)}))
            out.push_back(EntryOf(row));
        return out;
    });
}

// Writing the time makes relayed non-NULL, which takes the report out of the pending list.
void FeedbackOutbox::MarkRelayed(ServiceCore& core, const std::string& id) {
    InTransactionRetried(core.store(), [&] { core.store().Execute(MarkReportRelayed, {core.clock().Now(), id}); });
}

// Only the counter changes; the report stays pending however many attempts it has had.
void FeedbackOutbox::MarkAttempt(ServiceCore& core, const std::string& id) {
    InTransactionRetried(core.store(), [&] { core.store().Execute(CountReportAttempt, {id}); });
}

std::string FeedbackOutbox::Text(const Json& report) {
    std::string out = report.value("Title", std::string()) + "\nCategory: " + report.value("Category", std::string()) +
                      "\nPlayer: " + report.value("Player", std::string()) + "\n";
    std::vector<Json> sections;
    for (const auto& s : report.value("Sections", Json::array())) sections.push_back(s);
    // Sections are sorted here for display, while the stored report keeps the order sent. The
    // stable sort leaves equal SortOrder values in that order: A(2), B(0), C(2) prints as B, A, C.
    std::stable_sort(sections.begin(), sections.end(),
                     [](const Json& a, const Json& b) { return a.value("SortOrder", 0) < b.value("SortOrder", 0); });
    for (const auto& s : sections) {
        out += "\n[" + s.value("Title", std::string()) + "]\n";
        // A line that is not text prints as a blank line instead of failing the whole report.
        for (const auto& l : s.value("Lines", Json::array())) out += (l.is_string() ? l.get<std::string>() : std::string()) + "\n";
    }
    for (const auto& a : report.value("Attachments", Json::array()))
        out += "\n--- " + a.value("Name", std::string()) + " ---\n" + a.value("Text", std::string()) + "\n";
    return out;
}

}  // namespace backend
