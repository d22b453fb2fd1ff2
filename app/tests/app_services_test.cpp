// The app's choice of services: a cardtable-server named on the command line or in the local
// settings, else the app's own in-process service.
#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

#include "app/AppServices.h"
#include "app/LaunchOptions.h"
#include "platform/backend/Backend.h"
#include "platform/engine/Engine.h"
#include "platform/net/Net.h"
#include "platform/net/SocketServer.h"

namespace {

app::LaunchOptions ParseArgs(std::vector<std::string> args) {
    args.insert(args.begin(), "cardtable");
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    return app::LaunchOptions::Parse(static_cast<int>(argv.size()), argv.data());
}

TEST(AppServicesTest, TheServerOptionWantsHostAndPort) {
    EXPECT_EQ(ParseArgs({"--server", "127.0.0.1:7770"}).server, "127.0.0.1:7770");
    EXPECT_EQ(ParseArgs({"--server", "[::1]:7770"}).server, "[::1]:7770");
    for (const char* bad : {"127.0.0.1", "host:", "host:99999"}) EXPECT_FALSE(ParseArgs({"--server", bad}).error.empty()) << bad;
    EXPECT_FALSE(ParseArgs({"--server"}).error.empty());
}

// Connects the app's client and steps until it is ready or gives up.
bool ConnectsThrough(engine::App& a) {
    engine::App::Scope s(a);
    net::Client& c = net::Client::For(a);
    if (!c.ConnectUsingSettings({"Hokm1.0", "eu"})) return false;
    for (int i = 0; i < 2000 && c.State() != net::ClientState::ConnectedToMasterServer &&
                    c.State() != net::ClientState::Disconnected;
         ++i) {
        a.tick(1.0f / 60);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return c.State() == net::ClientState::ConnectedToMasterServer;
}


// A guest sign-in on the app's backend.
bool SignsIn(engine::App& a) {
    engine::App::Scope s(a);
    bool done = false;
    backend::Client::For(a).Call("LoginWithCustomId", {{"CustomId", "alone-device"}, {"CreateAccount", true}},
                                 [&](const backend::Json&) { done = true; });
    for (int i = 0; i < 200 && !done; ++i) a.tick(1.0f / 60);
    return done && backend::Client::For(a).HasSession();
}

TEST(AppServicesTest, PlaysThroughTheNamedServerElseOnItsOwn) {
    unsetenv("CARDTABLE_SERVER");
    unsetenv("CARDTABLE_SETTINGS");
    net::SocketServer server;
    std::string error;
    ASSERT_TRUE(server.Start(error)) << error;
    {
        engine::App a({.name = "remote", .echoLog = false});
        app::AppServices services(a, "127.0.0.1:" + std::to_string(server.Port()));
        EXPECT_TRUE(services.remote());
        EXPECT_TRUE(ConnectsThrough(a));
        EXPECT_EQ(server.ConnectionCount(), 1u);
    }
    {
        // On its own services the networking connection needs a backend session first.
        engine::App a({.name = "alone", .echoLog = false});
        app::AppServices services(a, "");
        EXPECT_FALSE(services.remote());
        EXPECT_FALSE(ConnectsThrough(a));
        EXPECT_EQ(net::Client::For(a).LastDisconnectCause(), net::DisconnectCause::InvalidAuthentication);
        EXPECT_TRUE(SignsIn(a));
        EXPECT_TRUE(ConnectsThrough(a));
        EXPECT_EQ(net::Client::For(a).UserId(), backend::Client::For(a).PlayFabId());
    }
    {
        // The local setting names the server when the command line does not.
        setenv("CARDTABLE_SERVER", ("localhost:" + std::to_string(server.Port())).c_str(), 1);
        engine::App a({.name = "setting", .echoLog = false});
        app::AppServices services(a, "");
        unsetenv("CARDTABLE_SERVER");
        EXPECT_TRUE(services.remote());
        EXPECT_TRUE(ConnectsThrough(a));
    }
}

}  // namespace
