// The backend's outbox leaves the server through the mail account of the server's settings: an
// app asks for a recovery mail over the socket and it reaches a mail sink on loopback, sent once.
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>
#include <unistd.h>

#include "platform/backend/Admin.h"
#include "platform/backend/Backend.h"
#include "platform/backend/ServiceCore.h"
#include "platform/backend/SocketTransport.h"
#include "platform/engine/Engine.h"
#include "platform/web/tests/LoopbackServers.h"
#include "server/CardTableServer.h"

namespace {

// The server, the app and the sink all run in this one process and talk over loopback. The test
// follows one mail through its stages: the request is answered, the mail reaches the sink, and the
// outbox has nothing pending any more.
TEST(ServerMailTest, ARecoveryMailGoesOutWithTheSettingsAccountOnce) {
    webtest::SmtpSink sink;
    const auto folder = std::filesystem::temp_directory_path() / ("server-mail-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    server::ServerSettings settings;
    // With port 0 the system picks a free port, so the app below must ask server.Port() for the
    // real one after Start.
    settings.port = 0;
    settings.imagePort = 0;
    settings.database = (folder / "backend.sqlite").string();
    settings.pictures = (folder / "pictures").string();
    settings.smtpServer = sink.server();
    settings.smtpUser = "noreply@cardtable.test";
    settings.smtpPassword = "pw";
    {
        server::CardTableServer server(settings);
        std::string error;
        ASSERT_TRUE(server.Start(error)) << error;
        // The account is put straight into the core, so that the recovery request has an address
        // to find. It goes through Locked because the server is already running.
        server.backendService()->Locked(
            [](backend::ServiceCore& core) { core.admin().CreateAccount({.email = "who@x.org", .password = "secret1"}); });

        engine::App app(engine::AppOptions{.name = "player", .echoLog = false});
        net::SocketLinkOptions link;
        link.address = {"127.0.0.1", server.Port()};
        backend::Client::For(app).SetTransport(std::make_unique<backend::SocketTransport>(link));
        bool answered = false;
        {
            engine::App::Scope s(app);
            backend::Client::For(app).Call("SendAccountRecoveryEmail", {{"Email", "who@x.org"}},
                                           [&](const backend::Json&) { answered = true; });
        }
        engine::App::Scope s(app);
        ASSERT_TRUE(webtest::TickUntil(app, [&] { return answered; }, 10));
        // The answer to the request does not prove delivery, so the mail is waited for separately.
        // The ASSERT also guards mails()[0] below, which needs at least one mail.
        ASSERT_TRUE(webtest::TickUntil(app, [&] { return sink.count() > 0; }, 10)) << "no mail reached the sink";
        EXPECT_EQ(sink.mails()[0].to, std::vector<std::string>{"<who@x.org>"});
        EXPECT_EQ(webtest::MailHeader(sink.mails()[0].data, "Subject"), "Password recovery");
        // Marked sent, so the next looks send nothing more.
        bool pending = true;
        // Polls for at most 200 rounds of 20 ms, about 4 seconds, and stops as soon as
        // Outbox(true) comes back empty.
        for (int i = 0; i < 200 && pending; ++i) {
            server.backendService()->Locked([&](backend::ServiceCore& core) { pending = !core.admin().Outbox(true).empty(); });
            if (pending) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        EXPECT_FALSE(pending);
        // A repeated send would need time to show up, so the count is read only after this pause
        // and must still be exactly 1.
        std::this_thread::sleep_for(std::chrono::milliseconds(1200));
        EXPECT_EQ(sink.count(), 1u);
    }
    // Runs after the inner block, when the app and the server that used the folder are already
    // destroyed.
    std::filesystem::remove_all(folder);
}

}  // namespace
