// The networking service over real loopback sockets: the client transport, the socket server,
// and what a bad peer on the wire can and cannot do to the others.
#include <gtest/gtest.h>

#include <asio.hpp>
#include <chrono>
#include <random>
#include <thread>

#include "platform/engine/Engine.h"
#include "platform/net/Net.h"
#include "platform/net/SocketServer.h"
#include "platform/net/SocketSettler.h"
#include "platform/net/SocketTransport.h"

using namespace net;

namespace {

constexpr const char* kVersion = "Hokm1.0";

// A socket server on a loopback port plus apps whose clients reach it through real transports. The
// server is started in SetUp; tests add apps, step them through the cluster, and let the settler
// wait for the links after each frame. Tests that need other server options stop this server and
// start their own.
class SocketFixture : public ::testing::Test {
protected:
    SocketServerOptions Options() {
        SocketServerOptions o;
        // Limits low enough for a test to cross: frames up to 65536 bytes, 100 a second, 200 in a
        // burst.
        o.maxFrame = 64 * 1024;
        o.framesPerSecond = 100;
        o.burstFrames = 200;
        return o;
    }
    void StartServer(SocketServerOptions o) {
        server = std::make_unique<SocketServer>(o);
        std::string error;
        ASSERT_TRUE(server->Start(error)) << error;
        // Built over this very server, so a restart needs a new one; starting through this helper
        // keeps the two together.
        settler = std::make_unique<SocketSettler>(*server);
    }
    void SetUp() override { StartServer(Options()); }
    void TearDown() override {
        // The clients go first, while the server they are linked to still exists.
        apps.clear();
        server->Stop();
    }

    SocketLinkOptions LinkOptions() const {
        SocketLinkOptions o;
        // The port is asked of the running server, so call this after StartServer.
        o.address = {"127.0.0.1", server->Port()};
        return o;
    }
    engine::App& AddApp(const std::string& name) {
        apps.push_back(std::make_unique<engine::App>(engine::AppOptions{.name = name, .echoLog = false}));
        engine::App& a = *apps.back();
        cluster.Add(a);
        const std::size_t i = apps.size() - 1;
        std::function<std::string()> token;
        // Apps beyond the tokens listed get an empty function and do not sign in. A test that
        // wants sessions must therefore fill tokens before it adds apps.
        if (i < tokens.size()) token = [this, i] { return tokens[i]; };
        auto t = std::make_unique<SocketTransport>(LinkOptions(), token);
        settler->Add(t->link());
        // The link is part of the transport, which lives on the heap: moving the pointer into the
        // client leaves this address valid for as long as the client keeps that transport.
        links.push_back(&t->link());
        Client::For(a).SetTransport(std::move(t));
        Client::For(a).SetNickName(name);
        return a;
    }
    Client& C(std::size_t i) { return Client::For(*apps.at(i)); }
    void Do(std::size_t i, const std::function<void(Client&)>& fn) {
        engine::App::Scope s(*apps.at(i));
        fn(C(i));
    }
    // Frames of every app, each followed by the wire going quiet.
    bool RunUntil(const std::function<bool()>& pred, int maxFrames = 600) {
        // The predicate is checked before each frame and once after the last, so a condition that
        // already holds costs no frame.
        for (int i = 0; i < maxFrames; ++i) {
            if (pred()) return true;
            cluster.Step();
            settler->Wait();
        }
        return pred();
    }
    // For what travels outside the links (raw peers): frames until pred holds, in real time.
    bool RunUntilReal(const std::function<bool()>& pred, double seconds = 5) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!pred()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            cluster.Step();
            settler->Wait();
            // The settler knows only the links added to it, so raw peers and the server's handling
            // of them need real time to get on.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    // A failed assertion leaves only this helper, not the calling test, which then runs on; the
    // same goes for the other helpers that assert.
    void Connect(std::size_t i) {
        Do(i, [](Client& c) { ASSERT_TRUE(c.ConnectUsingSettings({kVersion, "eu"})); });
        ASSERT_TRUE(RunUntil([&] { return C(i).State() == ClientState::ConnectedToMasterServer; }));
    }
    // Two connected apps in one room keeping places for 60 s, with a receiver of "Say".
    void TwoInARoom() {
        // p0 connects first and creates the room, so it is actor 1 and the master, and p1 is actor
        // 2. The tests rely on these numbers.
        for (int i = 0; i < 2; ++i) {
            AddApp("p" + std::to_string(i));
            Connect(i);
            Do(i, [this, i](Client& c) {
                c.RegisterRpc<std::string>("Say", [this, i](const RpcCall& call, std::string text) {
                    // Stored as sender and text, so "hi" from p1 reads "2:hi".
                    heard[i].push_back(std::to_string(call.Sender.ActorNumber) + ":" + text);
                });
            });
        }
        RoomOptions ro;
        // In milliseconds. This is what keeps a dropped member's place open for the rejoin test.
        ro.PlayerTtl = 60000;
        ro.EmptyRoomTtl = 60000;
        Do(0, [&](Client& c) { ASSERT_TRUE(c.CreateRoom("R", ro)); });
        ASSERT_TRUE(RunUntil([&] { return C(0).InRoom(); }));
        Do(1, [&](Client& c) { ASSERT_TRUE(c.JoinRoom("R")); });
        // Waits for both views: p1 being in the room does not mean that p0 has heard of it yet.
        ASSERT_TRUE(RunUntil([&] { return C(0).PlayerList().size() == 2 && C(1).InRoom(); }));
    }
    // p1 says something through the server and p0 hears it.
    void ExpectRelay(const std::string& text) {
        Do(1, [&](Client& c) { c.Rpc("Say", RpcTarget::AllViaServer, {Value(text)}); });
        // Only the newest line is compared, so each call needs a text that differs from the last
        // one heard, or an old line would satisfy it.
        ASSERT_TRUE(RunUntil([&] { return !heard[0].empty() && heard[0].back() == "2:" + text; }))
            << "p0 did not hear " << text;
    }

    std::unique_ptr<SocketServer> server;
    std::unique_ptr<SocketSettler> settler;
    std::vector<std::unique_ptr<engine::App>> apps;
    std::vector<SocketLink*> links;
    engine::Cluster cluster;
    std::map<std::size_t, std::vector<std::string>> heard;
    std::vector<std::string> tokens;  // the session each app signs in with, by index
};

// A raw connection that writes whatever a test wants.
struct RawPeer {
    asio::io_context io;
    // Has to follow io, since members are built in order and the socket is made from it.
    asio::ip::tcp::socket sock{io};
    explicit RawPeer(std::uint16_t port) { sock.connect({asio::ip::make_address("127.0.0.1"), port}); }
    void Write(const std::vector<std::uint8_t>& bytes) { asio::write(sock, asio::buffer(bytes)); }
    void Frame(FrameKind kind, const std::vector<std::uint8_t>& body) { Write(SocketFrame::Make(kind, body)); }
    // Reads until the server closes; the goodbye's cause when one came.
    std::optional<DisconnectCause> WaitClosed(double seconds = 5) {
        // A blocking read could sit past the deadline; without blocking, the loop can watch the
        // clock between reads.
        sock.non_blocking(true);
        std::vector<std::uint8_t> got;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < deadline) {
            std::uint8_t buf[4096];
            asio::error_code ec;
            std::size_t n = sock.read_some(asio::buffer(buf), ec);
            if (ec == asio::error::would_block) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                continue;
            }
            // Bytes are kept before the error is looked at, so nothing read together with the end
            // of the stream is lost.
            got.insert(got.end(), buf, buf + n);
            if (ec) break;
        }
        // Walk the frames for the goodbye.
        std::size_t at = 0;
        // Each frame is a five-byte header, the kind in its last byte, then the body. A one-byte
        // body makes six bytes, so the next frame starts at 6. A frame cut off at the end stops
        // the walk.
        while (at + SocketFrame::kHeaderSize <= got.size()) {
            SocketFrame::Header h;
            std::copy(got.begin() + at, got.begin() + at + SocketFrame::kHeaderSize, h.begin());
            std::size_t size = SocketFrame::BodySize(h);
            if (at + SocketFrame::kHeaderSize + size > got.size()) break;
            if (h[4] == static_cast<std::uint8_t>(FrameKind::Goodbye))
                return SocketFrame::GoodbyeCause({got.begin() + at + 5, got.begin() + at + 5 + size});
            at += SocketFrame::kHeaderSize + size;
        }
        // Also the result when the deadline passed with the connection still open, so an empty
        // answer alone does not prove a close.
        return std::nullopt;
    }
};

// Writes the size with the high byte first, each cast keeping the low 8 bits: 65537 is 0x00010001
// and gives 0, 1, 0, 1, then the kind.
std::vector<std::uint8_t> Header(std::uint32_t size, std::uint8_t kind) {
    return {std::uint8_t(size >> 24), std::uint8_t(size >> 16), std::uint8_t(size >> 8), std::uint8_t(size), kind};
}

TEST(SocketAddressTest, ReadsHostAndPort) {
    struct Case {
        const char* text;
        bool ok;
        const char* host;
        int port;
    };
    // The rejected ones have no port, port 0, a port above 65535, no host, an IPv6 address without
    // brackets, or text behind the number.
    for (const Case& c : {Case{"127.0.0.1:7777", true, "127.0.0.1", 7777}, Case{"localhost:1", true, "localhost", 1},
                          Case{"[::1]:9000", true, "::1", 9000}, Case{"127.0.0.1", false, "", 0},
                          Case{"host:0", false, "", 0}, Case{"host:70000", false, "", 0}, Case{":80", false, "", 0},
                          Case{"::1:80", false, "", 0}, Case{"host:80x", false, "", 0}}) {
        auto a = SocketAddress::Parse(c.text);
        ASSERT_EQ(a.has_value(), c.ok) << c.text;
        if (!a) continue;
        EXPECT_EQ(a->host, c.host);
        EXPECT_EQ(a->port, c.port);
    }
}

TEST_F(SocketFixture, ClientsMeetInARoomAndRelayCallsInServerOrder) {
    TwoInARoom();
    // The two apps take turns, and each call goes to both through the server, so each must hear
    // all 20.
    for (int k = 0; k < 20; ++k) Do(k % 2, [&](Client& c) { c.Rpc("Say", RpcTarget::AllViaServer, {Value(std::to_string(k))}); });
    ASSERT_TRUE(RunUntil([&] { return heard[0].size() == 20 && heard[1].size() == 20; }));
    EXPECT_EQ(heard[0], heard[1]);  // one server order for both
    Do(0, [](Client& c) { c.SetRoomProperties({{"St", Value(3)}}); });
    ASSERT_TRUE(RunUntil([&] { return C(1).CurrentRoom()->CustomProperties.Contains("St"); }));
    std::optional<ServerCore::RoomFacts> facts;
    // The core is reached through Run, and the facts are copied out so they can be checked once
    // Run has returned.
    server->Run([&](ServerCore& core) { facts = core.FindRoom("R"); });
    ASSERT_TRUE(facts);
    EXPECT_EQ(facts->activePlayers, 2);
}

TEST_F(SocketFixture, AKickedMemberIsOutAndTheRoomRefusesIt) {
    TwoInARoom();
    // Zero stands for no failure so far; the wait below ends when the refusal replaces it.
    int code = 0;
    C(1).OnJoinRoomFailed.Add([&](int c, const std::string&) { code = c; });
    // 2 is p1's actor number, not its index among the apps.
    Do(0, [](Client& c) { c.KickPlayer(2); });
    ASSERT_TRUE(RunUntil([&] { return !C(1).InRoom() && C(0).PlayerList().size() == 1; }));
    Do(1, [](Client& c) { c.JoinRoom("R"); });
    ASSERT_TRUE(RunUntil([&] { return code != 0; }));
    EXPECT_EQ(code, ErrorCode::KickedFromRoom);
    EXPECT_FALSE(C(1).InRoom());
}

TEST_F(SocketFixture, ADroppedConnectionIsADropWithItsCause) {
    TwoInARoom();
    std::vector<DisconnectCause> causes;
    Do(1, [&](Client& c) { c.OnDisconnected.Add([&](DisconnectCause cause) { causes.push_back(cause); }); });

    // The server ends it and says why.
    auto facts = server->FactsOfPeer(links[1]->GetFacts().localPort);
    ASSERT_TRUE(facts);
    server->Run([&](ServerCore& core) { core.Drop(facts->conn, DisconnectCause::AuthenticationTicketExpired); });
    ASSERT_TRUE(RunUntil([&] { return !causes.empty(); }));
    EXPECT_EQ(causes.back(), DisconnectCause::AuthenticationTicketExpired);

    // The link dies under it: the client hears a timeout and rejoins its kept place.
    Do(1, [](Client& c) { ASSERT_TRUE(c.ReconnectAndRejoin()); });
    ASSERT_TRUE(RunUntil([&] { return C(1).InRoom(); }));
    // Noted before the cut: getting the same number back shows that p1 took its old place and did
    // not join as a new member.
    const int actor = C(1).LocalPlayer().ActorNumber;
    // Cuts the link with no goodbye, so the client has no cause from the server to report.
    links[1]->Sever();
    ASSERT_TRUE(RunUntil([&] { return causes.size() == 2; }));
    EXPECT_EQ(causes.back(), DisconnectCause::ClientTimeout);
    // Waits until the server has noticed the loss and p0 sees p1 as inactive, so the rejoin meets
    // a kept place and not a member who still counts as present.
    ASSERT_TRUE(RunUntil([&] {
        const Player* p = C(0).GetPlayer(actor);
        return p && p->IsInactive;
    }));
    Do(1, [](Client& c) { ASSERT_TRUE(c.ReconnectAndRejoin()); });
    ASSERT_TRUE(RunUntil([&] { return C(1).InRoom(); }));
    EXPECT_EQ(C(1).LocalPlayer().ActorNumber, actor);
    ExpectRelay("back");
}

TEST_F(SocketFixture, NoServerIsAFailedConnectAndAStoppedServerSaysSo) {
    TwoInARoom();
    std::vector<DisconnectCause> causes;
    Do(0, [&](Client& c) { c.OnDisconnected.Add([&](DisconnectCause cause) { causes.push_back(cause); }); });
    // TearDown stops the server again, so Stop has to bear a second call.
    server->Stop();
    ASSERT_TRUE(RunUntil([&] { return !causes.empty(); }));
    EXPECT_EQ(causes.back(), DisconnectCause::ServerDisconnect);
    // True only says that the attempt has begun; the failure arrives later through OnDisconnected.
    Do(0, [](Client& c) { ASSERT_TRUE(c.Reconnect()); });
    ASSERT_TRUE(RunUntil([&] { return causes.size() == 2; }));
    EXPECT_EQ(causes.back(), DisconnectCause::ConnectFailed);
}

TEST_F(SocketFixture, BadInputClosesOnlyTheConnectionThatSentIt) {
    TwoInARoom();
    // A fixed seed gives the same bytes in each run, so a failure can be repeated.
    std::mt19937 rng(7);
    std::vector<std::uint8_t> noise(3000);
    for (auto& b : noise) b = static_cast<std::uint8_t>(rng());
    noise[4] = 0x77;  // not a kind
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        bool closedWithGoodbye;  // else the server drops it once the peer hangs up
    };
    // The two oversized cases send only a header, so the server has to refuse on the announced
    // size and not wait for a body. 64 * 1024 + 1 is one byte over maxFrame.
    std::vector<Case> cases = {
        {"random bytes", noise, true},
        {"a huge length", Header(0xfffffff0u, 0), true},
        {"a frame just over the bound", Header(64 * 1024 + 1, 0), true},
        {"an undecodable networking frame", SocketFrame::Make(FrameKind::Net, {250, 1, 2, 3}), true},
        {"a frame for no service", SocketFrame::Make(FrameKind::Backend, {1}), true},
        {"a truncated frame", [] {
             auto f = SocketFrame::Make(FrameKind::Net, wire::Encode(wire::OpConnect{kVersion, "eu", "x", ""}));
             // The header now promises three bytes more than will come, so the server cannot judge
             // the frame until the peer hangs up.
             f.resize(f.size() - 3);
             return f;
         }(), false},
    };
    for (const Case& c : cases) {
        RawPeer bad(server->Port());
        bad.Write(c.bytes);
        if (c.closedWithGoodbye) {
            EXPECT_EQ(bad.WaitClosed(), DisconnectCause::ServerDisconnect) << c.what;
        } else {
            // Ends only the sending side: the server sees the end of the stream, while this peer
            // can still read until it closes.
            bad.sock.shutdown(asio::ip::tcp::socket::shutdown_send);
            bad.WaitClosed();
        }
        ExpectRelay(c.what);
    }
    // Each bad peer is gone at the end of its turn, which leaves the connections of p0 and p1.
    EXPECT_TRUE(RunUntilReal([&] { return server->ConnectionCount() == 2; }));
}

TEST_F(SocketFixture, CallsBeforeSignInAndForgedSendersAreRefused) {
    TwoInARoom();
    RawPeer raw(server->Port());
    // Before its connect: a call into the room is ignored, the connection stays.
    raw.Frame(FrameKind::Net, wire::Encode(wire::OpJoinRoom{"R", {}, false}));
    raw.Frame(FrameKind::Net, wire::Encode(wire::OpRpc{"Say", wire::Target::All, 0, {Value(std::string("sneak"))}}));
    // A server message claiming another sender.
    raw.Frame(FrameKind::Net, wire::Encode(wire::EvRpc{1, "Say", {Value(std::string("forged"))}}));
    raw.Frame(FrameKind::Net, wire::Encode(wire::OpConnect{kVersion, "eu", "raw", ""}));
    // The third member to join, hence actor 3 in the line expected below.
    raw.Frame(FrameKind::Net, wire::Encode(wire::OpJoinRoom{"R", {}, false}));
    raw.Frame(FrameKind::Net, wire::Encode(wire::EvRpc{1, "Say", {Value(std::string("forged"))}}));
    // Once in the room its calls carry its own actor number, whatever it would like to be.
    raw.Frame(FrameKind::Net, wire::Encode(wire::OpRpc{"Say", wire::Target::AllViaServer, 0, {Value(std::string("mine"))}}));
    // Frames of one connection arrive in the order sent, so once "mine" is heard the earlier ones
    // have been dealt with, and the absence of their texts means something.
    ASSERT_TRUE(RunUntilReal([&] { return !heard[0].empty() && heard[0].back() == "3:mine"; }));
    for (const auto& line : heard[0]) {
        EXPECT_EQ(line.find("sneak"), std::string::npos);
        EXPECT_EQ(line.find("forged"), std::string::npos);
    }
    // The two apps and the raw peer: refused messages did not cost it the connection.
    EXPECT_TRUE(RunUntilReal([&] { return server->ConnectionCount() == 3; }));
    ExpectRelay("after");
}

TEST_F(SocketFixture, AFloodOverTheRateLimitClosesThatConnection) {
    TwoInARoom();
    RawPeer flood(server->Port());
    std::vector<std::uint8_t> burst;
    const auto ping = SocketFrame::Make(FrameKind::Ping, {});
    // 1000 frames in one write, against a burst of 200 and 100 more a second; the 800 over the
    // burst would need about 8 seconds to fit.
    for (int i = 0; i < 1000; ++i) burst.insert(burst.end(), ping.begin(), ping.end());
    flood.Write(burst);
    EXPECT_EQ(flood.WaitClosed(), DisconnectCause::ServerDisconnect);
    ExpectRelay("still here");
}

TEST_F(SocketFixture, ASilentConnectionIsDropped) {
    apps.clear();
    server->Stop();
    auto o = Options();
    // Three heartbeats fit into the timeout, but the raw peer answers none of them, so it counts
    // as silent after 0.3 s.
    o.timeoutSeconds = 0.3;
    o.heartbeatSeconds = 0.1;
    StartServer(o);
    RawPeer quiet(server->Port());
    quiet.Frame(FrameKind::Net, wire::Encode(wire::OpConnect{kVersion, "eu", "q", ""}));
    EXPECT_EQ(quiet.WaitClosed(), DisconnectCause::ServerTimeout);
    EXPECT_TRUE(RunUntilReal([&] { return server->ConnectionCount() == 0; }));
}

TEST_F(SocketFixture, ASignedInConnectionIsItsSessionsPlayerWhateverItSays) {
    apps.clear();
    server->Stop();
    auto o = Options();
    // The verdict goes through done and not through the return value; returning the call merely
    // leaves the function. No value means no such session.
    o.verifySession = [](const std::string& t, SocketServerOptions::SessionAnswer done) {
        if (t == "tok-a") return done("PA");
        if (t == "tok-b") return done("PB");
        done(std::nullopt);
    };
    StartServer(o);
    tokens = {"tok-a", "tok-b"};
    for (int i = 0; i < 2; ++i) AddApp("p" + std::to_string(i));
    // p0 claims to be PB, in its settings and in its player properties.
    Do(0, [](Client& c) {
        // Set before connecting, so the false id is already in place when p0 enters the room.
        c.SetLocalPlayerProperties({{"PlayerID", Value(std::string("PB"))}});
        ASSERT_TRUE(c.ConnectUsingSettings({kVersion, "eu", "PB"}));
    });
    Connect(1);
    ASSERT_TRUE(RunUntil([&] { return C(0).State() == ClientState::ConnectedToMasterServer; }));
    EXPECT_EQ(C(0).UserId(), "PA");
    EXPECT_EQ(C(1).UserId(), "PB");
    RoomOptions ro;
    ro.PublishUserId = true;
    Do(0, [&](Client& c) { ASSERT_TRUE(c.CreateRoom("R", ro)); });
    ASSERT_TRUE(RunUntil([&] { return C(0).InRoom(); }));
    Do(1, [&](Client& c) { ASSERT_TRUE(c.JoinRoom("R")); });
    ASSERT_TRUE(RunUntil([&] { return C(1).InRoom() && C(1).PlayerList().size() == 2; }));
    const int a = C(0).LocalPlayer().ActorNumber;
    // Looks the player up afresh each time, so a waiting predicate sees the current properties.
    auto seenByB = [&](const char* key) { return C(1).GetPlayer(a)->CustomProperties.Get(key); };
    EXPECT_EQ(seenByB("PlayerID"), Value(std::string("PA")));
    EXPECT_EQ(C(1).GetPlayer(a)->UserId, "PA");
    // Later it cannot change its id; the rest of the same change goes through.
    Do(0, [&](Client& c) { c.SetLocalPlayerProperties({{"PlayerID", Value(std::string("PB"))}, {"Lvl", Value(5)}}); });
    // Lvl came in the same change as the false id, so once it is visible the id has been judged as
    // well.
    ASSERT_TRUE(RunUntil([&] { return seenByB("Lvl") == Value(5); }));
    EXPECT_EQ(seenByB("PlayerID"), Value(std::string("PA")));

    // Without a sign-in, or with a dead session, a connection gets nothing.
    RawPeer unsigned_(server->Port());
    unsigned_.Frame(FrameKind::Net, wire::Encode(wire::OpConnect{kVersion, "eu", "x", "PA"}));
    // The two refusals differ: connecting without a sign-in is ended as a server disconnect, while
    // a sign-in with an unknown session gets an authentication cause.
    EXPECT_EQ(unsigned_.WaitClosed(), DisconnectCause::ServerDisconnect);
    RawPeer stale(server->Port());
    stale.Frame(FrameKind::SignIn, {'o', 'l', 'd'});
    EXPECT_EQ(stale.WaitClosed(), DisconnectCause::InvalidAuthentication);
    Do(1, [](Client& c) { c.SetRoomProperties({{"St", Value(1)}}); });
    EXPECT_TRUE(RunUntil([&] { return C(0).CurrentRoom()->CustomProperties.Contains("St"); }));
}

TEST_F(SocketFixture, ASlowSignInKeepsTheLinkAlive) {
    apps.clear();
    server->Stop();
    auto o = Options();
    o.heartbeatSeconds = 0.1;
    std::vector<std::thread> answers;
    // Returns at once and answers from another thread 1.2 s later. done is copied into that thread
    // because the call that passed it has ended by then.
    o.verifySession = [&answers](const std::string&, SocketServerOptions::SessionAnswer done) {
        answers.emplace_back([done] {
            std::this_thread::sleep_for(std::chrono::milliseconds(1200));
            done("PA");
        });
    };
    StartServer(o);
    tokens = {"tok"};
    // Built by hand because AddApp uses the default link options, and this client needs its own
    // timeout.
    apps.push_back(std::make_unique<engine::App>(engine::AppOptions{.name = "slow", .echoLog = false}));
    cluster.Add(*apps.back());
    auto link = LinkOptions();
    // Shorter than the 1.2 s the answer takes, so the link survives only if heartbeats, due every
    // 0.1 s, keep coming while the session is being checked.
    link.timeoutSeconds = 0.5;
    auto t = std::make_unique<SocketTransport>(link, [] { return std::string("tok"); });
    Client::For(*apps.back()).SetTransport(std::move(t));
    Do(0, [](Client& c) { ASSERT_TRUE(c.ConnectUsingSettings({kVersion, "eu"})); });
    // An expectation and not an assertion: leaving the test here would skip the joins below, and
    // destroying a thread that can still be joined terminates the program.
    EXPECT_TRUE(RunUntilReal([&] { return C(0).State() == ClientState::ConnectedToMasterServer; }, 5));
    EXPECT_EQ(C(0).UserId(), "PA");
    for (auto& a : answers) a.join();
}

}  // namespace
