/*
 * Checks who runs a remote call, in what order, and when a receiver refuses it. The targets differ
 * in their path: All runs on the sender inside the send and reaches the others through the server,
 * while AllViaServer and MasterClient wait for the server even when the sender is among the
 * receivers. Tests register receivers that append to a log, send from several peers, run frames
 * until the log is complete and compare it. Receivers must be registered before the calls arrive,
 * since a call without one is counted as an error.
 */
#include "platform/net/tests/NetFixture.h"

using namespace nettest;
using net::RpcCall;
using net::RpcTarget;
using net::Value;

namespace {

class RpcTest : public NetFixture {
protected:
    // Every member logs each call as "<name>@<receiver>" in arrival order.
    std::vector<std::vector<std::string>> log;
    // Call this after MakePeers, because the log gets one list per existing app; calling it again
    // empties the lists. An entry is the call's name, a colon and its first argument, such as
    // "Bid:b1".
    void Listen(const std::vector<std::string>& names) {
        log.assign(apps.size(), {});
        for (std::size_t i = 0; i < apps.size(); ++i)
            for (const auto& n : names)
                C(i).RegisterRpc(n, [this, i](const RpcCall& c) { log[i].push_back(c.Name + ":" + c.Arg(0).ToString()); });
    }
};

TEST_F(RpcTest, AllRunsOnTheSenderAtOnceAndAllViaServerKeepsOneOrder) {
    MakePeers(3);
    EnterRoom("Shelem1", {0, 1, 2});
    Listen({"Bid", "Chat"});

    C(1).Rpc("Bid", RpcTarget::AllViaServer, {Value("b1")});
    C(0).Rpc("Chat", RpcTarget::All, {Value("a1")});
    EXPECT_EQ(log[0], (std::vector<std::string>{"Chat:a1"})) << "the sender ran its All call inside the send";
    EXPECT_TRUE(log[1].empty()) << "AllViaServer waits for the server, even on the sender";
    C(2).Rpc("Bid", RpcTarget::AllViaServer, {Value("c1")});
    C(0).Rpc("Bid", RpcTarget::AllViaServer, {Value("a2")});
    ASSERT_TRUE(RunUntil([&] { return log[0].size() == 4 && log[1].size() == 4 && log[2].size() == 4; }));

    // The server receives b1, a1, c1, a2 in that order. C(0) has a1 in front only because it ran
    // that call itself while sending, before b1 came back.
    EXPECT_EQ(log[0], (std::vector<std::string>{"Chat:a1", "Bid:b1", "Bid:c1", "Bid:a2"}));
    EXPECT_EQ(log[1], (std::vector<std::string>{"Bid:b1", "Chat:a1", "Bid:c1", "Bid:a2"}));
    EXPECT_EQ(log[2], log[1]) << "everyone but the All sender sees the server order";
}

TEST_F(RpcTest, SlowLinksStillGiveOneTotalOrderAndKeepEachSendersOrder) {
    MakePeers(4);
    EnterRoom("Shelem2", {0, 1, 2, 3});
    Listen({"OnCardReceived"});
    service.SetLinkDelay(C(1), 0.05, 0.2);
    // The first number delays what the client sends, so the calls of C(2) reach the server late
    // and take later places in the shared order.
    service.SetLinkDelay(C(2), 0.3, 0.0);
    service.SetLinkDelay(C(3), 0.0, 0.1);
    for (int round = 0; round < 5; ++round) {
        for (std::size_t s = 0; s < 4; ++s)
            C(s).Rpc("OnCardReceived", RpcTarget::AllViaServer, {Value("s" + std::to_string(s) + "n" + std::to_string(round))});
        // A frame per round spreads the sends over time, so that calls from different rounds are
        // under way together on the slow links.
        Step();
    }
    ASSERT_TRUE(RunUntil([&] {
        for (auto& l : log)
            if (l.size() != 20) return false;
        return true;
    }));
    for (std::size_t i = 1; i < 4; ++i) EXPECT_EQ(log[i], log[0]) << "member " << i;
    for (std::size_t s = 0; s < 4; ++s) {
        // Below the first round's number 0, so the first entry found passes the comparison.
        int last = -1;
        for (const auto& e : log[0]) {
            if (e.find(":s" + std::to_string(s)) == std::string::npos) continue;
            // The name contains an n as well, so the search runs from the end: in
            // "OnCardReceived:s2n0" the last n is the one before the round number 0.
            int n = std::stoi(e.substr(e.rfind('n') + 1));
            // Strictly greater, so a call delivered twice fails here just as a swapped pair does.
            EXPECT_GT(n, last) << "sender " << s;
            last = n;
        }
    }
    EXPECT_NE(log[0].front(), "OnCardReceived:s2n0") << "a slow uplink arrives later in the server order";
}

TEST_F(RpcTest, MasterClientCallReachesWhoeverIsMasterWhenTheServerRelaysIt) {
    MakePeers(3);
    EnterRoom("Shelem3", {0, 1, 2});
    Listen({"RequestDataFromMaster"});
    service.SetLinkDelay(C(2), 0.5, 0);
    C(2).Rpc("RequestDataFromMaster", RpcTarget::MasterClient, {Value("p2")});
    // This frame sends the call off, but the 0.5 delay keeps it on its way while the master
    // disconnects.
    Step();
    C(0).Disconnect();  // the master goes before the call reaches the server
    ASSERT_TRUE(RunUntil([&] { return !log[1].empty(); }, 120));
    EXPECT_EQ(log[1], (std::vector<std::string>{"RequestDataFromMaster:p2"}));
    EXPECT_TRUE(log[0].empty());
    EXPECT_TRUE(log[2].empty());

    // The master's own call to the master goes through the server too and answers itself.
    C(1).Rpc("RequestDataFromMaster", RpcTarget::MasterClient, {Value("p1")});
    // Still one entry straight after the call: the master does not run it locally, it waits for
    // the server.
    EXPECT_EQ(log[1].size(), 1u);
    Step();
    EXPECT_EQ(log[1].back(), "RequestDataFromMaster:p1");
}

TEST_F(RpcTest, EveryDeliveryCarriesItsSender) {
    MakePeers(3);
    EnterRoom("Shelem4", {0, 1, 2});
    C(1).SetLocalPlayerProperties({{"Position", Value(2)}});
    // C(0) must know the sender's property before the call arrives, because its receiver prints
    // the seat from the sender it is handed.
    ASSERT_TRUE(RunUntil([&] { return C(0).GetPlayer(2)->CustomProperties.Contains("Position"); }));
    std::vector<std::string> got;
    for (std::size_t i : {0u, 1u})
        C(i).RegisterRpc("UpdateGiveUpRPC", [&, i](const RpcCall& c) {
            got.push_back(std::to_string(i) + " from " + c.Sender.NickName + " seat " +
                          std::to_string(c.Sender.CustomProperties.Get("Position").AsInt(-1)) +
                          (c.Sender.IsLocal ? " local" : "") + (c.Sender.IsMasterClient ? " master" : ""));
        });
    C(1).Rpc("UpdateGiveUpRPC", RpcTarget::All, {Value(2), Value(true)});
    ASSERT_TRUE(RunUntil([&] { return got.size() == 2; }));
    // The sender's own entry comes first because All runs there at once. IsLocal depends on who
    // receives: the same p1 is local on C(1) but not on C(0).
    EXPECT_EQ(got, (std::vector<std::string>{"1 from p1 seat 2 local", "0 from p1 seat 2"}));

    // One member only.
    got.clear();
    C(0).RegisterRpc("KickUserRPC", [&](const RpcCall& c) { got.push_back("kick from " + c.Sender.NickName); });
    // Registered on a member who is not addressed, so that a misdirected call would appear in the
    // log.
    C(2).RegisterRpc("KickUserRPC", [&](const RpcCall&) { got.push_back("wrong member"); });
    // The 1 is an actor number and means C(0), not the sending peer C(1).
    ASSERT_TRUE(C(1).RpcTo("KickUserRPC", 1, {Value(1)}));
    Step(2);
    EXPECT_EQ(got, (std::vector<std::string>{"kick from p1"}));
}

TEST_F(RpcTest, TypedReceiversRefuseCallsWhoseArgumentsDoNotFit) {
    MakePeers(2);
    EnterRoom("Shelem5", {0, 1});
    std::vector<std::string> got;
    C(1).RegisterRpc<std::uint8_t, std::uint8_t, bool>(
        "OnBidReceived", [&](const RpcCall&, std::uint8_t bid, std::uint8_t seat, bool reset) {
            got.push_back(std::to_string(bid) + "/" + std::to_string(seat) + (reset ? "/reset" : ""));
        });
    struct Case {
        std::vector<Value> args;
        bool accepted;
    };
    // Accepted are three arguments whose values fit the declared types. 300 exceeds the byte limit
    // of 255, one case has two arguments instead of three, the int 1 does not pass for a bool, and
    // the text "90" does not pass for a number.
    const std::vector<Case> cases = {
        {{Value(std::uint8_t{90}), Value(std::uint8_t{2}), Value(true)}, true},
        {{Value(100), Value(3), Value(false)}, true},  // ints that fit a byte
        {{Value(300), Value(3), Value(false)}, false},
        {{Value(std::uint8_t{90}), Value(std::uint8_t{2})}, false},
        {{Value(std::uint8_t{90}), Value(std::uint8_t{2}), Value(1)}, false},
        {{Value("90"), Value(std::uint8_t{2}), Value(true)}, false},
    };
    for (const auto& c : cases) C(0).Rpc("OnBidReceived", RpcTarget::AllViaServer, c.args);
    C(0).Rpc("NoSuchCall", RpcTarget::Others);
    Step(2);
    EXPECT_EQ(got, (std::vector<std::string>{"90/2/reset", "100/3"}));
    EXPECT_EQ(A(1).log().ErrorCount(), 5u) << "four refused calls and one without receiver";
    // The six bid calls come back to their sender, which registered nothing. NoSuchCall goes to
    // Others and so adds no error here.
    EXPECT_EQ(A(0).log().ErrorCount(), 6u) << "the master has no receiver at all";

    // Outside a room nothing is sent.
    engine::App::Scope s(A(0));
    ASSERT_TRUE(C(0).LeaveRoom());
    // No frame runs between the leave and this call, so sending is refused as soon as leaving has
    // begun.
    EXPECT_FALSE(C(0).Rpc("OnBidReceived", RpcTarget::All));
}

TEST_F(RpcTest, ReceiversComeAndGoWithTheirOwners) {
    MakePeers(2);
    EnterRoom("Shelem6", {0, 1});
    int a = 0, b = 0;
    // Its value is never read; its address is the key under which the second receiver is removed.
    int owner = 0;
    auto id = C(1).RegisterRpc("OnEmojiReceived", [&](const RpcCall&) { ++a; });
    C(1).RegisterRpc("OnEmojiReceived", [&](const RpcCall&) { ++b; }, &owner);
    EXPECT_TRUE(C(1).HasRpcReceiver("OnEmojiReceived"));
    C(0).Rpc("OnEmojiReceived", RpcTarget::Others);
    Step();
    EXPECT_EQ(a + b, 2) << "every receiver of the name runs";
    C(1).RemoveCallbacks(&owner);
    // The first receiver was registered without an owner, so the removal above passes it by and it
    // has to go by its id.
    C(1).UnregisterRpc(id);
    EXPECT_FALSE(C(1).HasRpcReceiver("OnEmojiReceived"));
}

TEST_F(RpcTest, ReceiversRemovedByTheirOwnerLeaveNothingBehind) {
    MakePeers(1);
    // A baseline and not an assumed zero, so receivers that already exist do not upset the counts.
    const std::size_t before = C(0).RpcReceiverCount();
    // Each table scene registers its calls anew and removes them by owner when it goes.
    for (int scene = 0; scene < 3; ++scene) {
        int owner = 0;
        for (const char* name : {"OnCardReceived", "BroadCastGameData", "OnEmojiReceived"})
            C(0).RegisterRpc(name, [](const RpcCall&) {}, &owner);
        EXPECT_EQ(C(0).RpcReceiverCount(), before + 3);
        // Must happen while owner still exists, as its address is the key and the next scene
        // declares a new one.
        C(0).RemoveCallbacks(&owner);
        EXPECT_EQ(C(0).RpcReceiverCount(), before) << "scene " << scene;
    }
    // A receiver without an owner stays until its own key removes it.
    const auto id = C(0).RegisterRpc("OnEmojiReceived", [](const RpcCall&) {});
    // Null does not stand for "those without an owner": the receiver registered just above
    // survives this call.
    C(0).UnregisterRpcs(nullptr);
    EXPECT_TRUE(C(0).HasRpcReceiver("OnEmojiReceived"));
    C(0).UnregisterRpc(id);
    EXPECT_EQ(C(0).RpcReceiverCount(), before);
}

}  // namespace
