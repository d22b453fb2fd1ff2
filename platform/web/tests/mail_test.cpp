/*
 * Sends mails through web::Mailer to an SMTP sink on the local machine and compares what arrives
 * with what was sent, then checks how mail accounts and addresses are read. The fixture holds one
 * app and one sink; its Send opens an app scope, starts the mail and ticks the app until the
 * callback has filled an Outcome. Delivery tests then look into the sink, where an accepted mail
 * is kept whole. The account and address tests work on text and settings alone, so they use no
 * fixture.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "platform/engine/Engine.h"
#include "platform/web/LocalSettings.h"
#include "platform/web/MailAddress.h"
#include "platform/web/Mailer.h"
#include "platform/web/tests/LoopbackServers.h"

namespace {

// `called` tells a callback that has not run yet from one that reported failure, since `ok` is
// false in both cases.
struct Outcome {
    bool called = false;
    bool ok = false;
    std::string reason;
};

class MailTest : public ::testing::Test {
protected:
    void SetUp() override { app.log().echo = false; }
    // The callback writes to a local by reference, so it has to run before this method returns;
    // that is why the ticking waits on `called`. If the wait gives up, the expectation fails and
    // the result comes back with `called` still false.
    Outcome Send(const web::MailAccount& account, const web::MailMessage& m) {
        engine::App::Scope s(app);
        Outcome out;
        web::Mailer::Send(account, m, [&](bool ok, const std::string& reason) {
            out.called = true;
            out.ok = ok;
            out.reason = reason;
        });
        EXPECT_TRUE(webtest::TickUntil(app, [&] { return out.called; }));
        return out;
    }
    // The subject ends in a blank and the body starts with a newline, so a mailer that trimmed
    // either would fail the exact comparisons.
    web::MailMessage Message() {
        web::MailMessage m;
        m.from = "reports@cardtable.test";
        m.to = "dev@cardtable.test";
        m.subject = "Error in Tavorn coming from Ali ";
        m.body = "\nPlayFab ID: 0123ABCD\nApplicationVersion: 1.0";
        return m;
    }
    engine::App app;
    webtest::SmtpSink sink;
};

TEST_F(MailTest, MessageArrivesWithSubjectBodyAndAttachments) {
    auto m = Message();
    // The text holds a bare newline and an equals sign, which is the escape character of
    // quoted-printable; both must come back unchanged.
    m.attachments.push_back({"Log.txt", "text/plain", {'T', 'i', 'm', 'e', ':', '\n', '=', '.'}});
    std::vector<std::uint8_t> jpeg = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 0xFF, 0xD9};
    m.attachments.push_back({"picture.jpg", "image/jpeg", jpeg});
    auto out = Send({sink.server(), "reports@cardtable.test", "s3cret"}, m);
    ASSERT_TRUE(out.ok) << out.reason;

    // An ASSERT, because the next line indexes the first mail.
    ASSERT_EQ(sink.count(), 1u);
    auto mail = sink.mails()[0];
    // The sink reports envelope addresses with their angle brackets, although the message fields
    // are bare.
    EXPECT_EQ(mail.from, "<reports@cardtable.test>");
    EXPECT_EQ(mail.to, std::vector<std::string>{"<dev@cardtable.test>"});
    EXPECT_EQ(mail.user, "reports@cardtable.test");
    EXPECT_EQ(mail.password, "s3cret");
    EXPECT_EQ(webtest::MailHeader(mail.data, "Subject"), "Error in Tavorn coming from Ali ");
    EXPECT_EQ(webtest::MailHeader(mail.data, "To"), "<dev@cardtable.test>");

    auto parts = webtest::MailParts(mail.data);
    // One part for the body and one for each of the two attachments, in the order they were added.
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_NE(parts[0].headers.find("text/plain; charset=utf-8"), std::string::npos);
    std::string body = parts[0].content;
    // Mail text travels with CR LF line ends. Erasing one character at the match drops just the
    // CR, so "a\r\nb" becomes "a\nb" and can be compared with the body as written.
    for (auto p = body.find("\r\n"); p != std::string::npos; p = body.find("\r\n")) body.erase(p, 1);
    EXPECT_EQ(body, m.body);
    EXPECT_NE(parts[1].headers.find("filename=\"Log.txt\""), std::string::npos);
    EXPECT_NE(parts[1].headers.find("text/plain"), std::string::npos);
    // Compared without the CR removal used for the body: an attachment has to keep its own line
    // ends.
    EXPECT_EQ(parts[1].content, "Time:\n=.");
    EXPECT_NE(parts[2].headers.find("filename=\"picture.jpg\""), std::string::npos);
    EXPECT_NE(parts[2].headers.find("image/jpeg"), std::string::npos);
    EXPECT_EQ(parts[2].content, std::string(jpeg.begin(), jpeg.end()));
}

TEST_F(MailTest, PersianSubjectIsEncodedAndLineBreaksCannotAddHeaders) {
    auto m = Message();
    // Copied raw into the header block, the CR LF would end the subject and start a Bcc header.
    m.subject = "خطا از علی\r\nBcc: x@evil.test";
    ASSERT_TRUE(Send({sink.server(), "reports@cardtable.test", "pw"}, m).ok);
    auto subject = webtest::MailHeader(sink.mails()[0].data, "Subject").value_or("");
    // Searching backwards from position 0 can match only at 0, so this is a "starts with" test.
    EXPECT_EQ(subject.rfind("=?UTF-8?B?", 0), 0u) << subject;
    EXPECT_FALSE(webtest::MailHeader(sink.mails()[0].data, "Bcc").has_value());
    // The encoded words give back the text with the break turned into blanks.
    std::string decoded;
    // The prefix is 10 characters long, so the payload runs from p + 10 to the next "?=". In
    // "=?UTF-8?B?TWFu?=" the end is at 14 and the 4 characters between decode to "Man". A subject
    // split into several words is joined again by the appending.
    for (std::size_t p = subject.find("=?UTF-8?B?"); p != std::string::npos; p = subject.find("=?UTF-8?B?", p)) {
        auto end = subject.find("?=", p + 10);
        auto raw = web::Base64::Decode(subject.substr(p + 10, end - p - 10));
        decoded += std::string(raw->begin(), raw->end());
        p = end;
    }
    // CR and LF each become one blank, hence two blanks before "Bcc".
    EXPECT_EQ(decoded, "خطا از علی  Bcc: x@evil.test");
}

// Each case must still reach the callback, with a reason that gives neither the server's address
// nor the password.
TEST_F(MailTest, FailuresEndTheSendAndNameNoAccount) {
    std::string refused = "127.0.0.1:" + std::to_string(webtest::RefusedPort());
    struct Case {
        const char* name;
        web::MailAccount account;
        std::string to;
        bool refuseData;
    };
    std::vector<Case> cases = {
        {"no account", {"", "", ""}, "dev@cardtable.test", false},
        {"sender is no address", {sink.server(), "reports", "pw"}, "dev@cardtable.test", false},
        {"bad recipient", {sink.server(), "reports@cardtable.test", "pw"}, "Dev <dev@cardtable.test>", false},
        {"refused connection", {refused, "reports@cardtable.test", "pw"}, "dev@cardtable.test", false},
        {"refused message", {sink.server(), "reports@cardtable.test", "pw"}, "dev@cardtable.test", true},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Set in each round, because one sink serves all the cases.
        sink.refuseData = c.refuseData;
        auto m = Message();
        // The sender follows the account, so the "sender is no address" case really sends from
        // "reports".
        m.from = c.account.user;
        m.to = c.to;
        auto out = Send(c.account, m);
        EXPECT_FALSE(out.ok);
        EXPECT_FALSE(out.reason.empty());
        EXPECT_EQ(out.reason.find("127.0.0.1"), std::string::npos) << out.reason;
        EXPECT_EQ(out.reason.find("pw"), std::string::npos) << out.reason;
    }
    EXPECT_EQ(sink.count(), 0u);
}

TEST(MailAccount, ServerTextAndTlsRule) {
    struct Case {
        std::string server;
        std::string host;
        int port;
        bool loopback;
    };
    std::vector<Case> cases = {
        {"smtp.example.com", "smtp.example.com", 587, false},
        {"smtp.example.com:2525", "smtp.example.com", 2525, false},
        {"127.0.0.1:2525", "127.0.0.1", 2525, true},
        {"localhost", "localhost", 587, true},
        {"[::1]:26", "::1", 26, true},
        {"127.0.0.1.evil.test", "127.0.0.1.evil.test", 587, false},
        {"127.9.9.9", "127.9.9.9", 587, true},
        {"host:port", "host", -1, false},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.server);
        // The password is empty in each case, so usable() must not depend on it.
        web::MailAccount a{c.server, "me@x.test", ""};
        EXPECT_EQ(a.host(), c.host);
        EXPECT_EQ(a.port(), c.port);
        EXPECT_EQ(a.loopback(), c.loopback);
        EXPECT_EQ(a.usable(), c.port > 0);
    }
    EXPECT_FALSE((web::MailAccount{"smtp.example.com", "me", "pw"}).usable());
}

TEST(MailAccount, ReadFromEnvironmentThenSettingsFile) {
    std::string path = ::testing::TempDir() + "/cardtable_mail_settings.txt";
    {
        std::ofstream f(path);
        // Covers a comment line, blanks around the equals sign, and a value that contains one:
        // "smtp_password=a=b" must split at the first and give "a=b".
        f << "# local account\nsmtp_server = mail.local:2525\nsmtp_user=me@local.test\nsmtp_password=a=b\n";
    }
    ::setenv("CARDTABLE_SETTINGS", path.c_str(), 1);
    ::unsetenv("CARDTABLE_SMTP_SERVER");
    ::unsetenv("CARDTABLE_SMTP_USER");
    ::setenv("CARDTABLE_SMTP_PASSWORD", "from-env", 1);
    // The environment wins key by key: the password comes from it while server and user still come
    // from the file.
    auto a = web::MailAccount::FromLocalSettings();
    EXPECT_EQ(a.server, "mail.local:2525");
    EXPECT_EQ(a.user, "me@local.test");
    EXPECT_EQ(a.password, "from-env");
    ::unsetenv("CARDTABLE_SMTP_PASSWORD");
    // With the variable gone the same process sees the file's value, so an earlier answer must not
    // be remembered.
    EXPECT_EQ(web::MailAccount::FromLocalSettings().password, "a=b");
    ::unsetenv("CARDTABLE_SETTINGS");
    EXPECT_FALSE(web::MailAccount::FromLocalSettings().usable());
}

// Quoted local parts, address literals, non-ASCII letters and one-label domains pass. Display
// names, surrounding blanks, empty halves, misplaced dots, a second @ and line breaks are refused.
TEST(MailAddress, OnlyBareAddressesPass) {
    struct Case {
        const char* text;
        bool bare;
    };
    std::vector<Case> cases = {
        {"ali@example.com", true},         {"a.b+c@sub.example.ir", true},   {"x@localhost", true},
        {"\"a b\"@example.com", true},     {"a@[127.0.0.1]", true},          {"علی@example.ir", true},
        {"", false},                       {"ali", false},                   {"@example.com", false},
        {"ali@", false},                   {" ali@example.com", false},      {"ali@example.com ", false},
        {"Ali <ali@example.com>", false},  {"a..b@example.com", false},      {".a@example.com", false},
        {"a@b@example.com", false},        {"a@example..com", false},        {"a\r\n@example.com", false},
        {"a@exa mple.com", false},
    };
    for (auto& c : cases) EXPECT_EQ(web::MailAddress::IsBare(c.text), c.bare) << c.text;
}

}  // namespace
