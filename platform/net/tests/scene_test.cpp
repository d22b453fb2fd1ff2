/*
 * Runs several clients against one in-process service and checks how a room's scene spreads to its
 * members and how a held or delayed link changes delivery. The scene tests give each app two
 * scenes, let the master load one, and read the outcome from the active scene and from a component
 * that records the calls it hears. The link tests alter one client's connection at the service and
 * watch when calls and property writes come through. What one client does shows at another only
 * after frames have run, so those checks follow Step or RunUntil.
 */
#include "platform/net/tests/NetFixture.h"

using namespace nettest;
using net::RpcCall;
using net::RpcTarget;
using net::Value;

namespace {

// A table component: its receivers live as long as it is enabled.
struct TableStub : engine::Component {
    std::vector<std::string> records;
    void OnEnable() override {
        // Passing this as the owner is what lets OnDisable withdraw the receiver; without that
        // pairing the captured this could be called after the component is gone.
        net::Client::Get().RegisterRpc(
            "BroadCastGameData", [this](const RpcCall& c) { records.push_back(c.Arg(0).ToString()); }, this);
    }
    void OnDisable() override { net::Client::Get().RemoveCallbacks(this); }
};

class SceneTest : public NetFixture {
protected:
    // Needed once per app, since scenes are registered on the app itself. Lobby is loaded last,
    // when both names are known, so each test starts in a scene without a table.
    void RegisterScenes(engine::App& app) {
        app.RegisterScene("Lobby", [](engine::App&) { engine::GameObject::Create("LobbyPanel"); });
        app.RegisterScene("MultiPlayerShelem", [](engine::App&) {
            engine::GameObject::Create("Table")->AddComponent<TableStub>();
        });
        app.LoadScene("Lobby");
    }
    // The scope makes app i current, so Find searches its objects and not another app's. Null
    // means there is no table yet, which the tests also use as the sign that the scene has not
    // loaded.
    TableStub* Table(std::size_t i) {
        engine::App::Scope s(A(i));
        auto* go = engine::GameObject::Find("Table");
        return go ? go->GetComponent<TableStub>() : nullptr;
    }
};

TEST_F(SceneTest, FollowingMembersLoadTheMastersSceneAndHearWhatFollowsItThere) {
    MakePeers(3);
    for (auto& a : apps) RegisterScenes(*a);
    Step();
    EnterRoom("Shelem1", {0, 1, 2});
    // Client 2 is left out on purpose: it is the control that has to stay in the lobby until
    // following is switched on.
    C(0).SetAutomaticallySyncScene(true);
    C(1).SetAutomaticallySyncScene(true);

    C(0).LoadLevel("MultiPlayerShelem");
    Step();
    ASSERT_NE(Table(0), nullptr);
    // The master's table speaks as soon as it exists; the followers are still in the lobby then.
    C(0).Rpc("BroadCastGameData", RpcTarget::AllViaServer, {Value(std::vector<std::uint8_t>{1, 2, 3})});
    // Table(1) is null while the follower is still in the lobby, hence the guard. The call was
    // sent before that table existed, so passing means it was kept until the scene had a receiver.
    ASSERT_TRUE(RunUntil([&] { return Table(1) && !Table(1)->records.empty(); }));
    EXPECT_EQ(A(1).activeScene(), "MultiPlayerShelem");
    EXPECT_EQ(Table(1)->records, (std::vector<std::string>{"[1,2,3]"}));
    Step(2);
    EXPECT_EQ(Table(0)->records, Table(1)->records);
    EXPECT_EQ(A(2).activeScene(), "Lobby") << "scene following off";
    EXPECT_EQ(A(1).log().ErrorCount(), 0u);
    EXPECT_EQ(service.FindRoom("Shelem1")->scene, "MultiPlayerShelem");

    // Switching following on inside the room catches up with the room's scene.
    C(2).SetAutomaticallySyncScene(true);
    Step(2);
    EXPECT_EQ(A(2).activeScene(), "MultiPlayerShelem");
}

TEST_F(SceneTest, LateJoinerWithFollowingOnLoadsTheRoomsSceneOnJoining) {
    MakePeers(2);
    for (auto& a : apps) RegisterScenes(*a);
    Step();
    EnterRoom("Shelem2", {0});
    C(0).SetAutomaticallySyncScene(true);
    C(0).LoadLevel("MultiPlayerShelem");
    Step();
    // Set before joining, so the join alone has to bring the scene; the master loads nothing
    // afterwards.
    C(1).SetAutomaticallySyncScene(true);
    ASSERT_TRUE(C(1).JoinRoom("Shelem2"));
    ASSERT_TRUE(RunUntil([&] { return A(1).activeScene() == "MultiPlayerShelem"; }));

    // A non-master's load stays its own.
    C(1).LoadLevel("Lobby");
    // Two frames give a load that wrongly spread time to show up before its absence is checked.
    Step(2);
    EXPECT_EQ(A(1).activeScene(), "Lobby");
    EXPECT_EQ(A(0).activeScene(), "MultiPlayerShelem");
}

class LinkTest : public NetFixture {};

TEST_F(LinkTest, HeldLinkCarriesNothingUntilReleasedThenEverythingInOrder) {
    MakePeers(2);
    EnterRoom("Shelem3", {0, 1});
    std::vector<int> got;
    C(1).RegisterRpc<int>("OnChatReceived", [&](const RpcCall&, int n) { got.push_back(n); });
    // Holding covers both directions: the three calls towards client 1 and the property write it
    // makes itself.
    service.HoldLink(C(1), true);
    for (int n = 0; n < 3; ++n) C(0).Rpc("OnChatReceived", RpcTarget::Others, {Value(n)});
    C(1).SetRoomProperties({{"CA", Value(false)}});
    Step(30);
    EXPECT_TRUE(got.empty());
    EXPECT_TRUE(C(0).CurrentRoom()->CustomProperties.Get("CA").IsNull()) << "the held member's writes wait too";
    service.HoldLink(C(1), false);
    Step(2);
    EXPECT_EQ(got, (std::vector<int>{0, 1, 2}));
    // The fallback is true, so only a stored false passes; a property that never arrived would
    // fail here.
    EXPECT_FALSE(C(0).CurrentRoom()->CustomProperties.Get("CA").AsBool(true));
}

TEST_F(LinkTest, DelayedDeliveriesWakeFastForwardAtTheirTime) {
    MakePeers(2);
    EnterRoom("Shelem4", {0, 1});
    std::optional<double> arrivedAt;
    C(1).RegisterRpc("RequestPauseRPC", [&](const RpcCall&) { arrivedAt = A(1).time().unscaledTime; });
    // The last argument is the delay towards the client, the way this call travels, so it is due 3
    // seconds after sending.
    service.SetLinkDelay(C(1), 0, 3.0);
    cluster.fastForward = true;
    double sentAt = A(0).time().unscaledTime;
    C(0).Rpc("RequestPauseRPC", RpcTarget::Others, {Value(true), Value(12.5f), Value(false)});
    int frames = 0;
    // The predicate runs once per frame, so frames counts the steps taken. Without the jump, 3
    // seconds at 60 frames a second would take 180.
    ASSERT_TRUE(RunUntil([&] { ++frames; return arrivedAt.has_value(); }, 1000));
    EXPECT_GE(*arrivedAt - sentAt, 3.0);
    EXPECT_LT(*arrivedAt - sentAt, 3.1);
    EXPECT_LT(frames, 10) << "one jump instead of 180 frames";

    // Ping follows the link's round trip: two delays and the frame the answer waits for.
    cluster.fastForward = false;
    AddApp("far");
    service.SetLinkDelay(C(2), 0.1, 0.1);
    ASSERT_TRUE(C(2).ConnectUsingSettings({kVersion, kRegion}));
    ASSERT_TRUE(RunUntil([&] { return C(2).IsConnectedAndReady(); }));
    // 0.1 s each way makes 200 ms; the 40 ms on top leaves room for about two frames of waiting.
    EXPECT_GE(C(2).GetPing(), 200);
    EXPECT_LE(C(2).GetPing(), 240);
    int before = C(2).GetPing();
    service.SetLinkDelay(C(2), 0, 0);
    for (int i = 0; i < 3; ++i) {
        // Whichever of the two the client accepts sends a request that gets an answer, so each
        // turn gives the ping a new sample over the faster link.
        ASSERT_TRUE(C(2).JoinLobby() || C(2).LeaveLobby());
        ASSERT_TRUE(RunUntil([&] { return C(2).IsConnectedAndReady(); }));
        Step();
    }
    EXPECT_LT(C(2).GetPing(), before) << "smoothed towards the faster link";
}

}  // namespace
