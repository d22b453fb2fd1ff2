// The outbox goes out through the SMTP mailer, to a sink on loopback.
#include "platform/backend/OutboxSender.h"
#include "platform/backend/tests/BackendFixture.h"
#include "platform/web/tests/LoopbackServers.h"

namespace backendtest {
namespace {

TEST(OutboxTest, RecoveryMailIsSentOnceThroughTheMailer) {
    backend::Service service(TestOptions());
    engine::App app(engine::AppOptions{.name = "mail", .echoLog = false});
    service.Attach(app);
    webtest::SmtpSink sink;
    service.Locked([](backend::ServiceCore& core) { core.admin().CreateAccount({.email = "who@x.org", .password = "secret1"}); });
    bool done = false;
    {
        engine::App::Scope s(app);
        backend::Client::For(app).Call("SendAccountRecoveryEmail", {{"Email", "who@x.org"}}, [&](const Json&) { done = true; });
    }
    ASSERT_TRUE(webtest::TickUntil(app, [&] { return done; }));

    // Without an account nothing goes and the mail stays queued.
    backend::OutboxSender none(service, {});
    EXPECT_EQ(none.SendPending(), 0u);

    service.Locked([&](backend::ServiceCore& core) {
        core.admin().SetSetting("smtp_server", sink.server());
        core.admin().SetSetting("smtp_user", "noreply@cardtable.test");
        core.admin().SetSetting("smtp_password", "pw");
    });
    engine::App::Scope s(app);
    backend::OutboxSender sender(service, backend::OutboxSender::AccountFromSettings(service));
    EXPECT_EQ(sender.SendPending(), 1u);
    EXPECT_EQ(sender.SendPending(), 0u);  // already on its way
    ASSERT_TRUE(webtest::TickUntil(app, [&] { return sender.InFlight() == 0; }));
    ASSERT_EQ(sink.count(), 1u);
    EXPECT_EQ(sink.mails()[0].to, std::vector<std::string>{"<who@x.org>"});
    EXPECT_EQ(webtest::MailHeader(sink.mails()[0].data, "Subject"), "Password recovery");
    EXPECT_EQ(sender.SendPending(), 0u);
    service.Locked([](backend::ServiceCore& core) { EXPECT_TRUE(core.admin().Outbox(true).empty()); });
}

}  // namespace
}  // namespace backendtest
