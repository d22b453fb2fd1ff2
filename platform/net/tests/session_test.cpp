// Connections signed in with a backend session: the in-process service takes the member's
// identity from the session, so no client can speak as another player.
#include <map>

#include "platform/net/tests/NetFixture.h"

namespace {

using nettest::kRegion;
using nettest::kVersion;

// Puts a session check in front of the in-process service. An app made by SignedApp carries a
// token, the service asks verify whose it is, and the answer becomes the user id, whatever the
// client claims.
class SessionTest : public nettest::NetFixture {
protected:
    // Token to player id. verify reads this map at the time of each check, so erasing an entry
    // ends that session for later connections.
    std::map<std::string, std::string> sessions{{"tok-a", "PLAYERA"}, {"tok-b", "PLAYERB"}};
    std::map<const engine::App*, std::string> tokens;

    void SetUp() override {
        service.RequireSessions({.verify = [this](const std::string& token) -> std::optional<std::string> {
            auto it = sessions.find(token);
            if (it == sessions.end()) return std::nullopt;
            return it->second;
        }});
    }
    // Does what a plain app needs and adds a token source. Apps are held by pointer, so the
    // returned reference stays valid as the vector grows.
    engine::App& SignedApp(const std::string& name, const std::string& token) {
        apps.push_back(std::make_unique<engine::App>(engine::AppOptions{.name = name, .echoLog = false}));
        engine::App& a = *apps.back();
        cluster.Add(a);
        tokens[&a] = token;
        // The token is looked up when the service asks for it, not copied here, so the entry in
        // tokens counts at that time.
        service.Attach(net::Client::For(a), [this, &a] { return tokens[&a]; });
        net::Client::For(a).SetNickName(name);
        return a;
    }
    // True means the attempt came to an end, and a refusal is an end too; callers must look at
    // State to tell which. False means the request was not accepted or neither state came in time.
    bool Connect(std::size_t i, const std::string& claimedUser = {}) {
        if (!C(i).ConnectUsingSettings({kVersion, kRegion, claimedUser})) return false;
        return RunUntil([&] {
            auto s = C(i).State();
            return s == net::ClientState::ConnectedToMasterServer || s == net::ClientState::Disconnected;
        });
    }
};

TEST_F(SessionTest, TheSessionNamesThePlayerWhateverTheClientClaims) {
    SignedApp("a", "tok-a");
    SignedApp("b", "tok-b");
    // a claims to be b, as user id and as published property.
    Do(0, [](net::Client& c) { c.SetLocalPlayerProperties({{"PlayerID", std::string("PLAYERB")}, {"PlayerLevel", 3}}); });
    ASSERT_TRUE(Connect(0, "PLAYERB"));
    ASSERT_TRUE(Connect(1));
    EXPECT_EQ(C(0).UserId(), "PLAYERA");
    EXPECT_EQ(C(1).UserId(), "PLAYERB");

    net::RoomOptions o;
    // Needed for the UserId check below, which reads a's id as another member sees it.
    o.PublishUserId = true;
    Do(0, [&](net::Client& c) { ASSERT_TRUE(c.CreateRoom("Shelem1", o)); });
    ASSERT_TRUE(RunUntil([&] { return C(0).InRoom(); }));
    Do(1, [](net::Client& c) { ASSERT_TRUE(c.JoinRoom("Shelem1")); });
    ASSERT_TRUE(RunUntil([&] { return C(1).InRoom() && C(0).PlayerList().size() == 2; }));

    // The actor number is the same for all members, so a's own number finds a in b's list.
    const net::Player* a = C(1).GetPlayer(C(0).LocalPlayer().ActorNumber);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->UserId, "PLAYERA");
    EXPECT_EQ(a->CustomProperties.Get("PlayerID").ToString(), "PLAYERA");
    EXPECT_EQ(a->CustomProperties.Get("PlayerLevel").ToString(), "3") << "other properties pass";

    // A later write of the id, by the member itself or by the master for another, is dropped.
    Do(0, [&](net::Client& c) {
        // The level travels with the id in one write. Once the 4 shows up at b, the write has been
        // handled, and an unchanged PlayerID means it was dropped and is not merely late.
        c.SetLocalPlayerProperties({{"PlayerID", std::string("PLAYERB")}, {"PlayerLevel", 4}});
        c.SetPlayerProperties(C(1).LocalPlayer().ActorNumber, {{"PlayerID", std::string("PLAYERA")}});
    });
    ASSERT_TRUE(RunUntil([&] {
        const net::Player* p = C(1).GetPlayer(C(0).LocalPlayer().ActorNumber);
        return p && p->CustomProperties.Get("PlayerLevel").ToString() == "4";
    }));
    // The master's write for the other member has no such marker, so a few more frames give it
    // time to show.
    Step(5);
    EXPECT_EQ(C(1).GetPlayer(C(0).LocalPlayer().ActorNumber)->CustomProperties.Get("PlayerID").ToString(), "PLAYERA");
    EXPECT_EQ(C(0).GetPlayer(C(1).LocalPlayer().ActorNumber)->CustomProperties.Get("PlayerID").ToString(), "PLAYERB");
}

TEST_F(SessionTest, AConnectionWithoutALiveSessionIsRefused) {
    for (const char* token : {"", "tok-unknown"}) {
        SignedApp(std::string("x") + token, token);
        // Each pass appends an app, so the newest one is at the last index.
        const std::size_t i = apps.size() - 1;
        ASSERT_TRUE(Connect(i));
        EXPECT_EQ(C(i).State(), net::ClientState::Disconnected) << token;
        EXPECT_EQ(C(i).LastDisconnectCause(), net::DisconnectCause::InvalidAuthentication) << token;
    }
    // A client attached without a token source cannot connect either.
    AddApp("plain");
    ASSERT_TRUE(Connect(apps.size() - 1));
    EXPECT_EQ(C(apps.size() - 1).LastDisconnectCause(), net::DisconnectCause::InvalidAuthentication);

    // The session that lapsed between two connections refuses the reconnection.
    SignedApp("a", "tok-a");
    const std::size_t a = apps.size() - 1;
    ASSERT_TRUE(Connect(a));
    ASSERT_EQ(C(a).State(), net::ClientState::ConnectedToMasterServer);
    // Erased while the client still presents the same token, so only the lookup at the next
    // connection can fail.
    sessions.erase("tok-a");
    Do(a, [](net::Client& c) { c.Disconnect(); });
    // Lets the disconnect run its course before the client connects again.
    Step(3);
    ASSERT_TRUE(Connect(a));
    EXPECT_EQ(C(a).LastDisconnectCause(), net::DisconnectCause::InvalidAuthentication);
}

}  // namespace
