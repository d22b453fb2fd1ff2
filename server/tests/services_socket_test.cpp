// The game backend and the chat service over the server's socket port: apps sign in to the
// backend over TCP and chat with the session they got, the sender of every line being the
// session's player whatever the app says it is.
#include <gtest/gtest.h>

#include <thread>

#include "platform/backend/Backend.h"
#include "platform/backend/SocketTransport.h"
#include "platform/chat/Chat.h"
#include "platform/chat/SocketTransport.h"
#include "platform/engine/Engine.h"
#include "platform/net/SocketServer.h"
#include "server/BackendChannel.h"
#include "server/ChatChannel.h"
#include "platform/chat/BackendDirectory.h"

namespace {

// Each test gets a fresh fixture, with its own backend and server. The member order counts: the
// channels and the directory are built from the service and the sockets declared above them, and
// are destroyed before them.
class ServicesOverSockets : public ::testing::Test {
protected:
    // The database lives in memory, so no account carries over from one test to another.
    backend::Service backendService{{.path = ":memory:", .cheapPasswordHashing = true}};
    net::SocketServer sockets;
    server::BackendChannel backendChannel{sockets, backendService};
    // The chat looks players up in the same backend that signs them in, which is how a backend
    // ticket becomes a chat identity.
    chat::BackendDirectory chatDirectory{backendService.directory()};
    server::ChatChannel chatChannel{sockets, chatDirectory};
    std::vector<std::unique_ptr<engine::App>> apps;

    void SetUp() override {
        std::string error;
        ASSERT_TRUE(sockets.Start(error)) << error;
    }
    void TearDown() override {
        // The apps go first, while the server objects that their links lead to still exist. In the
        // test that stops the server itself, Stop runs here a second time.
        apps.clear();
        sockets.Stop();
    }
    net::SocketLinkOptions Link() const {
        net::SocketLinkOptions o;
        // The port is known only once SetUp has started the server.
        o.address = {"127.0.0.1", sockets.Port()};
        return o;
    }
    engine::App& AddApp(const std::string& name) {
        // Held by pointer, so the reference returned here stays valid when a later AddApp makes
        // the vector grow.
        apps.push_back(std::make_unique<engine::App>(engine::AppOptions{.name = name, .echoLog = false}));
        engine::App& a = *apps.back();
        backend::Client::For(a).SetTransport(std::make_unique<backend::SocketTransport>(Link()));
        chat::Client::For(a).SetTransport(std::make_unique<chat::SocketTransport>(Link()));
        return a;
    }
    // Frames of every app, in real time, until pred holds.
    bool RunUntil(const std::function<bool()>& pred, double seconds = 10) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!pred()) {
            // Checked only after pred has failed, so a condition that already holds succeeds even
            // past the deadline.
            if (std::chrono::steady_clock::now() > deadline) return false;
            for (auto& a : apps) {
                engine::App::Scope s(*a);
                // Every pass gives the app a fixed sixtieth of a second, however much time really
                // went by; the timeout follows the steady clock instead.
                a->tick(1.0f / 60);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    // Signs app i in with a custom id; its player id.
    std::string SignIn(std::size_t i, const std::string& customId) {
        engine::App& a = *apps.at(i);
        std::string player;
        bool failed = false;
        {
            engine::App::Scope s(a);
            // CreateAccount lets the first sign-in with a custom id make the player, so the tests
            // need no prepared accounts.
            backend::Client::For(a).Call("LoginWithCustomId", {{"CustomId", customId}, {"CreateAccount", true}},
                                         [&](const backend::Json& r) { player = r.value("PlayFabId", std::string()); },
                                         [&](const backend::Error&) { failed = true; });
        }
        // A refusal ends the wait too, so it fails at once instead of running into the timeout.
        // The player id is then returned empty.
        EXPECT_TRUE(RunUntil([&] { return !player.empty() || failed; }));
        EXPECT_FALSE(failed);
        return player;
    }
};

TEST_F(ServicesOverSockets, AppsSignInToTheBackendAndChatAsTheirSessionsPlayers) {
    AddApp("a");
    AddApp("b");
    const std::string pa = SignIn(0, "device-a"), pb = SignIn(1, "device-b");
    ASSERT_FALSE(pa.empty());
    ASSERT_NE(pa, pb);
    EXPECT_TRUE(backend::Client::For(*apps[0]).HasSession());

    std::vector<chat::ChatMessage> heard;
    for (std::size_t i = 0; i < 2; ++i) {
        engine::App& a = *apps[i];
        engine::App::Scope s(a);
        auto& c = chat::Client::For(a);
        // App a claims to be b: the service goes by the session.
        c.SetCredentials("cardtable", backend::Client::For(a).SessionTicket(), pb);
        // Only app b listens, so whatever lands in heard has travelled from a through the server
        // to b.
        if (i == 1) c.Subscribe<chat::wire::EvLine>([&](const chat::wire::EvLine& e) { heard.push_back(e.message); });
        ASSERT_TRUE(c.Connect());
    }
    // Connect only begins the sign-in. The wait includes b being in Global, since a line sent
    // before that could pass it by.
    ASSERT_TRUE(RunUntil([&] {
        return chat::Client::For(*apps[0]).IsConnected() && chat::Client::For(*apps[1]).IsConnected() &&
               chat::Client::For(*apps[1]).JoinedChannels().count("Global");
    }));
    // App a gave pb as its user id, yet it must end up as pa, the player of its ticket.
    EXPECT_EQ(chat::Client::For(*apps[0]).UserId(), pa);
    {
        engine::App::Scope s(*apps[0]);
        chat::Client::For(*apps[0]).SendLine("Global", "salaam");
    }
    ASSERT_TRUE(RunUntil([&] { return !heard.empty(); }));
    EXPECT_EQ(heard.back().Sender, pa);
    EXPECT_EQ(heard.back().Content, "salaam");
}

TEST_F(ServicesOverSockets, AChatSignInWithoutALiveSessionIsRefused) {
    AddApp("x");
    engine::App& a = *apps[0];
    std::vector<chat::CloseReason> reasons;
    {
        engine::App::Scope s(a);
        auto& c = chat::Client::For(a);
        // Added before Connect, so the refusal cannot come before the handler is in place.
        c.OnDisconnected.Add([&](chat::CloseReason r) { reasons.push_back(r); });
        c.SetCredentials("cardtable", "not-a-session", "someone");
        // Connect still returns true with a bad token; the refusal arrives later, through
        // OnDisconnected.
        ASSERT_TRUE(c.Connect());
    }
    ASSERT_TRUE(RunUntil([&] { return !reasons.empty(); }));
    EXPECT_EQ(reasons.front(), chat::CloseReason::AuthenticationFailed);
}

TEST_F(ServicesOverSockets, RequestsInFlightWhenTheLinkDiesAreAnsweredAsUnavailable) {
    AddApp("y");
    engine::App& a = *apps[0];
    int unavailable = 0;
    // Signing in first means the link has worked and a session exists, so the failure below comes
    // from the stopped server alone.
    std::string player = SignIn(0, "device-y");
    ASSERT_FALSE(player.empty());
    {
        engine::App::Scope s(a);
        sockets.Stop();  // the server goes away before the answer
        backend::Client::For(a).Call("GetUserData", {}, {}, [&](const backend::Error& e) {
            // Only this code counts. With another error, or with no answer at all, the counter
            // stays 0 and the wait below times out.
            if (e.code == 1123) ++unavailable;
        });
    }
    ASSERT_TRUE(RunUntil([&] { return unavailable == 1; }));
}

}  // namespace
