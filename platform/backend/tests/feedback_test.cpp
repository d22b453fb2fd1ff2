// Feedback reports kept by the service with their secrets scrubbed, and the review board of
// pending pictures read by moderators only.
#include "platform/backend/FeedbackOutbox.h"
#include "platform/backend/FeedbackScrubber.h"
#include "platform/backend/tests/BackendFixture.h"
#include "platform/web/Base64.h"
#include "platform/web/Texture.h"

namespace backendtest {
namespace {

using backend::FeedbackScrubber;

// Runs sample texts straight through the scrubber, which needs no service, while the later tests
// send whole reports through a running one. Such a report goes in as a server function call made
// by one app and is read back from the service's own store under its lock. The same store then
// feeds the mail outbox and the list of reports not yet relayed. The last test follows a submitted
// picture onto a leaderboard that is open to moderators alone.
TEST(FeedbackScrubberTest, SecretsLeaveAndOrdinaryTextStays) {
    struct Case {
        const char* name;
        std::string in, out;
    };
    // Each secret is paired with what must survive around it. The label and its separator stay, so
    // "X-API-KEY=abc_DEF-123" keeps everything up to the equals sign. A run of 40 hex digits is
    // hidden without a label, but the 16-digit player id must stay readable, or a report could not
    // be traced to its player.
    const std::vector<Case> cases = {
        {"e-mail address", "mail me at Ali.R+cards@mail.example.ir please", "mail me at [email] please"},
        {"card number in groups", "card 6037-9918 1234 5678 paid", "card [number] paid"},
        {"sheba number", "IR820540102680020817909002", "IR[number]"},
        {"password label", "Password: hunter22 and more", "Password: [hidden] and more"},
        {"api key header", "X-API-KEY=abc_DEF-123", "X-API-KEY=[hidden]"},
        {"session ticket field", "\"SessionTicket\": \"9F00aa\"", "\"SessionTicket\": \"[hidden]\""},
        {"token-like run", "sent 4d5e6f7a8b9c0d1e2f3a4b5c6d7e8f90a1b2c3d4 ok", "sent [hidden] ok"},
        {"clock, date and player id stay", "22:26:54 2026-12-27 PlayFabID: 1A2B3C4D5E6F7081",
         "22:26:54 2026-12-27 PlayFabID: 1A2B3C4D5E6F7081"},
        {"levels and a short number stay", "ShelemLevel: 12 Coin: 4500 user@host", "ShelemLevel: 12 Coin: 4500 user@host"},
        {"persian text stays", "سلام دنیا 123", "سلام دنیا 123"},
    };
    for (const auto& c : cases) EXPECT_EQ(FeedbackScrubber::Scrub(c.in), c.out) << c.name;
    // This value has no label and is too plain to be recognised by its shape, so it is hidden
    // because the caller passes it in as a known secret.
    EXPECT_EQ(FeedbackScrubber::Scrub("ticket was s3cr3tvalue here", {"s3cr3tvalue"}), "ticket was [hidden] here");
    // Spaces are dropped before masking: 16 digits give 12 stars and the last four digits.
    EXPECT_EQ(FeedbackScrubber::LastFour("6037 9918 1234 5678"), "************5678");
    // With fewer than four digits nothing is shown, since the tail would be the whole number.
    EXPECT_EQ(FeedbackScrubber::LastFour("123"), "***");
    EXPECT_EQ(FeedbackScrubber::LastFour("none"), "");
}

class FeedbackTest : public BackendFixture {
protected:
    void SetUp() override { ids = Players(3); }
    // Plants one secret in each place a report can carry text: an e-mail address in one section, a
    // bank number in the other and a password in the attachment. The sections are listed against
    // their SortOrder, so text that merely kept the input order would fail the order check.
    Json Report(const std::string& title) {
        return {{"Title", title},
                {"Category", "Coin"},
                {"Sections",
                 {{{"Title", "Reporter Info"}, {"SortOrder", 1}, {"Lines", {"Name: " + title, "Email: me@mail.example.com"}}},
                  {{"Title", "Form"}, {"SortOrder", 0}, {"Lines", {"BankNumber: 6037991812345678"}}}}},
                {"Attachments", {{{"Name", "log.txt"}, {"Text", "Time:\nLog: password=letmein1\n"}}}}};
    }
    Json Send(std::size_t i, Json report) {
        return Ok(i, "ExecuteFunction", {{"FunctionName", "SendFeedback"}, {"FunctionParameter", std::move(report)}});
    }
    // Passing false returns relayed and waiting reports alike. The entries are copied out inside
    // Locked, so the tests can read them after the lock is released.
    std::vector<backend::FeedbackEntry> Kept() {
        std::vector<backend::FeedbackEntry> out;
        service->Locked([&](backend::ServiceCore& core) { out = backend::FeedbackOutbox::Reports(core, false); });
        return out;
    }
    std::vector<std::string> ids;
};

TEST_F(FeedbackTest, ReportIsKeptScrubbedUnderTheSendersIdAndMailedWhenAnAddressIsSet) {
    Json r = Send(1, Report("Player1"));
    ASSERT_TRUE(r["FunctionResult"].contains("ReportId"));
    auto kept = Kept();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].player, ids[1]);
    // The sent report has no Player field, so this one was filled in by the service from the
    // session.
    EXPECT_EQ(kept[0].report["Player"], ids[1]);
    const std::string text = backend::FeedbackOutbox::Text(kept[0].report);
    for (const char* gone : {"me@mail.example.com", "6037991812345678", "letmein1"}) EXPECT_EQ(text.find(gone), std::string::npos) << gone;
    // Sections by sort order, then the log.
    EXPECT_LT(text.find("[Form]"), text.find("[Reporter Info]"));
    EXPECT_NE(text.find("--- log.txt ---\nTime:\nLog: password=[hidden]"), std::string::npos);
    // No address has been set yet, so the first report is kept without a mail. This must be
    // checked before the setting below changes.
    EXPECT_TRUE(Admin().Outbox().empty());

    Admin().SetSetting("feedback_mail", "maker@cardtable.test");
    Send(2, Report("Player2"));
    auto mails = Admin().Outbox(true);
    // One mail, not two: setting the address does not send the report that was kept earlier.
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_EQ(mails[0].to, "maker@cardtable.test");
    EXPECT_EQ(mails[0].subject, "Feedback (Coin) from Player2");
    EXPECT_EQ(mails[0].body.find("6037991812345678"), std::string::npos);

    // Marks the first report by its id, so the list of pending ones, asked for with true, must
    // shrink to the report of player 2.
    service->Locked([&](backend::ServiceCore& core) { backend::FeedbackOutbox::MarkRelayed(core, kept[0].id); });
    std::vector<backend::FeedbackEntry> pending;
    service->Locked([&](backend::ServiceCore& core) { pending = backend::FeedbackOutbox::Reports(core, true); });
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pending[0].player, ids[2]);
}

TEST_F(FeedbackTest, MalformedReportsAreRefusedAndNothingIsKept) {
    // Takes the report by value, so a caller's copy stays intact. Each case below starts from a
    // fresh valid report and breaks one thing, which ties the refusal to that fault.
    auto fail = [&](Json report) {
        Fail(0, "ExecuteFunction", {{"FunctionName", "SendFeedback"}, {"FunctionParameter", std::move(report)}}, Code::InvalidParams);
    };
    // The parameter is a bare string where an object is expected.
    fail("just text");
    Json r = Report("x");
    r["Sections"][0]["Lines"] = Json::array();
    for (int i = 0; i < 65; ++i) r["Sections"][0]["Lines"].push_back("line");
    fail(r);
    r = Report("x");
    // An attachment name that walks up directories is refused outright rather than trimmed to its
    // last part.
    r["Attachments"][0]["Name"] = "../../etc/passwd";
    fail(r);
    r = Report("x");
    // One byte past the limit, built from the constant so the case follows if the limit changes.
    r["Attachments"][0]["Text"] = std::string(backend::FeedbackOutbox::kMaxAttachment + 1, 'a');
    fail(r);
    r = Report("x");
    r["Sections"][0]["SortOrder"] = "first";
    fail(r);
    EXPECT_TRUE(Kept().empty());
}

TEST_F(FeedbackTest, OnlyModeratorsListThePicturesAwaitingReview) {
    // The service keeps only a whole JPEG.
    const std::string picture = web::Base64::Encode(web::Texture(8, 8).EncodeToJPG(75));
    Ok(1, "ExecuteFunction", {{"FunctionName", "SubmitProfilePicture"}, {"FunctionParameter", {{"Picture", picture}}}});
    // Puts player 1 on an ordinary board as well, so that there is a public profile in which the
    // review flag could show up.
    Ok(1, "UpdatePlayerStatistics", {{"Statistics", {{{"StatisticName", "LevelShelem"}, {"Value", 120}}}}});
    const Json board = {{"StatisticName", "ProfilePictureRequest"}, {"StartPosition", 0}, {"MaxResultsCount", 100}};
    Fail(0, "GetLeaderboard", board, Code::NotAllowed);
    // The board can also be asked for around a player, and that way in needs the same refusal.
    Fail(0, "GetLeaderboardAroundPlayer", {{"StatisticName", "ProfilePictureRequest"}, {"MaxResultsCount", 10}}, Code::NotAllowed);
    // Another board does not give the flag away either.
    Json level = Ok(0, "GetLeaderboard", {{"StatisticName", "LevelShelem"}, {"StartPosition", 0}, {"MaxResultsCount", 10}});
    // Must stop the test on failure, because the next line indexes the first entry.
    ASSERT_EQ(level["Leaderboard"].size(), 1u);
    for (const auto& s : level["Leaderboard"][0]["Profile"]["Statistics"]) EXPECT_NE(s["Name"], "ProfilePictureRequest");

    Admin().SetModerator(ids[2]);
    // The very request that player 0 was refused now succeeds, so the moderator flag is what makes
    // the difference.
    Json pending = Ok(2, "GetLeaderboard", board);
    ASSERT_EQ(pending["Leaderboard"].size(), 1u);
    EXPECT_EQ(pending["Leaderboard"][0]["PlayFabId"], ids[1]);
    EXPECT_EQ(pending["Leaderboard"][0]["StatValue"], 1);
}

}  // namespace
}  // namespace backendtest
