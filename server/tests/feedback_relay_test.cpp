// Feedback reports leave the server through the relay of its settings: an app hands a report to
// the backend over its signed-in socket, and the relay posts it, scrubbed and with the settings'
// key added, to a relay on loopback once; a failed delivery stays pending and goes again.
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>
#include <unistd.h>

#include "platform/backend/Backend.h"
#include "platform/backend/FeedbackOutbox.h"
#include "platform/backend/ServiceCore.h"
#include "platform/backend/SocketTransport.h"
#include "platform/engine/Engine.h"
#include "platform/web/tests/LoopbackServers.h"
#include "server/CardTableServer.h"
#include "server/FeedbackRelay.h"

namespace {

using backend::Json;

Json Report() {
    return {{"Title", "Sara"},
            {"Category", "Bug"},
            {"Sections", {{{"Title", "Reporter Info"}, {"SortOrder", 0}, {"Lines", {"Name: Sara", "Email: sara@mail.example.com"}}}}},
            {"Attachments", {{{"Name", "log.txt"}, {"Text", "Log: SessionTicket=0123456789abcdef0123456789abcdef\n"}}}}};
}

struct Outcome {
    std::optional<Json> result;
    std::optional<backend::Error> error;
};

Outcome Call(engine::App& app, const std::string& op, Json body) {
    Outcome o;
    bool done = false;
    {
        engine::App::Scope s(app);
        backend::Client::For(app).Call(
            op, std::move(body),
            [&](const Json& r) {
                o.result = r;
                done = true;
            },
            [&](const backend::Error& e) {
                o.error = e;
                done = true;
            });
    }
    engine::App::Scope s(app);
    EXPECT_TRUE(webtest::TickUntil(app, [&] { return done; }, 10)) << op << " never answered";
    return o;
}

Json SendFeedback() { return {{"FunctionName", "SendFeedback"}, {"FunctionParameter", Report()}}; }

std::size_t Pending(backend::Service& service) {
    std::size_t n = 0;
    service.Locked([&](backend::ServiceCore& core) { n = backend::FeedbackOutbox::Reports(core, true).size(); });
    return n;
}

bool WaitFor(const std::function<bool()>& pred) {
    for (int i = 0; i < 500; ++i) {
        if (pred()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

TEST(FeedbackRelayTest, AReportFromASessionReachesTheRelayWithTheSettingsKeyOnce) {
    webtest::HttpServer relay;
    relay.Route("/reports", {});
    const auto folder = std::filesystem::temp_directory_path() / ("server-feedback-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    server::ServerSettings settings;
    settings.port = 0;
    settings.imagePort = 0;
    settings.database = (folder / "backend.sqlite").string();
    settings.pictures = (folder / "pictures").string();
    settings.feedbackRelay = relay.url("/reports");
    settings.feedbackRelayKey = "relay-key-of-the-server";
    {
        server::CardTableServer server(settings);
        std::string error;
        ASSERT_TRUE(server.Start(error)) << error;
        engine::App app(engine::AppOptions{.name = "player", .echoLog = false});
        net::SocketLinkOptions link;
        link.address = {"127.0.0.1", server.Port()};
        backend::Client::For(app).SetTransport(std::make_unique<backend::SocketTransport>(link));

        // No session, no report.
        EXPECT_TRUE(Call(app, "ExecuteFunction", SendFeedback()).error.has_value());
        Outcome login = Call(app, "LoginWithCustomId", {{"CustomId", "relay-guest"}, {"CreateAccount", true}});
        ASSERT_TRUE(login.result.has_value());
        const std::string player = login.result->value("PlayFabId", std::string());
        ASSERT_TRUE(Call(app, "ExecuteFunction", SendFeedback()).result.has_value());

        ASSERT_TRUE(WaitFor([&] { return !relay.requests().empty(); })) << "no report reached the relay";
        ASSERT_TRUE(WaitFor([&] { return Pending(*server.backendService()) == 0; }));
        const auto sent = relay.requests();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].method, "POST");
        EXPECT_EQ(sent[0].headers.at("x-api-key"), "relay-key-of-the-server");
        const Json body = Json::parse(sent[0].body);
        EXPECT_EQ(body["Player"], player);
        EXPECT_FALSE(body.value("ReportId", std::string()).empty());
        EXPECT_EQ(body["Sections"][0]["Lines"][1], "Email: [email]");
        EXPECT_EQ(body["Attachments"][0]["Text"], "Log: SessionTicket=[hidden]\n");
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        EXPECT_EQ(relay.requests().size(), 1u);
    }
    std::filesystem::remove_all(folder);
}

TEST(FeedbackRelayTest, AFailedDeliveryStaysPendingAndGoesAgain) {
    webtest::HttpServer relay;
    relay.Route("/reports", {.status = 500, .reason = "Internal Server Error"});
    backend::Service service(backend::ServiceOptions{.path = ":memory:"});
    engine::App app(engine::AppOptions{.name = "player", .echoLog = false});
    service.Attach(app);
    ASSERT_TRUE(Call(app, "LoginWithCustomId", {{"CustomId", "g"}, {"CreateAccount", true}}).result.has_value());
    ASSERT_TRUE(Call(app, "ExecuteFunction", SendFeedback()).result.has_value());

    server::FeedbackRelay pump(service, {.endpoint = relay.url("/reports"), .key = "k", .intervalSeconds = 0.05});
    ASSERT_TRUE(WaitFor([&] { return relay.requests().size() >= 2; })) << "the refused report was not sent again";
    EXPECT_EQ(Pending(service), 1u);
    relay.Route("/reports", {});
    ASSERT_TRUE(WaitFor([&] { return Pending(service) == 0; }));
    EXPECT_FALSE(server::FeedbackRelay::Usable({.endpoint = "file:///etc/passwd", .key = "k"}));
    EXPECT_FALSE(server::FeedbackRelay::Usable({.endpoint = relay.url("/reports"), .key = ""}));
}

TEST(FeedbackRelayTest, TheRelaysKeyIsAServerSettingAndNeverACommandLineOption) {
    auto env = [](const char* name) -> const char* {
        return std::string(name) == "CARDTABLE_FEEDBACK_RELAY_KEY" ? "key-from-the-environment" : nullptr;
    };
    const char* plain[] = {"cardtable-server"};
    EXPECT_EQ(server::ServerSettings::Parse(1, plain, env).feedbackRelayKey, "key-from-the-environment");
    const char* onCommandLine[] = {"cardtable-server", "--feedback-relay-key", "visible-to-every-user"};
    EXPECT_NE(server::ServerSettings::Parse(3, onCommandLine).error, "");
}

}  // namespace
