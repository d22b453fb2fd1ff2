// Seating from the room's player properties, over the in-process networking service: screen
// order, watchers, contested and invalid seats, the entry fee, the reserved seat, leaving with
// the saved game.
#include <gtest/gtest.h>

#include "core/constants/Keys.h"
#include "core/constants/PhotonVar.h"
#include "core/crypto/AES.h"
#include "core/presentation/ImageManager.h"
#include "core/presentation/Localization.h"
#include "core/presentation/TranslateKey.h"
#include "platform/net/Net.h"
#include "testing/table_test_support.h"

using namespace tabletest;

namespace {

constexpr const char* kVersion = "Shelem1.0";
constexpr const char* kRoom = "Shelem-T1";

// Each player is a separate engine::App with its own net client, all joined by one in-process
// service; the rig's app is "Me". Tests set a player's properties, enter the room, call Settle,
// and then run UpdatePlayerPositions by hand, so a seating pass happens at a known moment.
class SeatingTest : public ::testing::Test {
protected:
    // Members are destroyed in reverse order, so the cluster goes before the apps it steps, and
    // the service outlives every app attached to it.
    net::Service service;
    TableRig rig;
    RewardGateway gateway;
    HubFake hub;
    std::vector<std::unique_ptr<engine::App>> others;
    engine::Cluster cluster;
    int lobbyLoads = 0;

    // The fakes go in before any table is activated. "Lobby" is registered as a bare counter, so
    // leaving the table shows up as lobbyLoads, and the id "ME" matches the PlayerID that the
    // tests give to the local player.
    void SetUp() override {
        PlayFabOperation::instance() = &gateway;
        PlayFabOperation::ID() = "ME";
        RizaDuzi::instance() = &hub;
        rig.app().RegisterScene("Lobby", [this](engine::App&) { ++lobbyLoads; });
        cluster.Add(rig.app());
        service.Attach(rig.app());
        Me().SetNickName("Me");
    }

    net::Client& Me() { return net::Client::For(rig.app()); }
    net::Client& Other(std::size_t i) { return net::Client::For(*others.at(i)); }

    // A negative position leaves the POSITION key out altogether, which is how a watcher looks to
    // the table. Tests of bad seats also pass -1 and then write the key themselves.
    static net::Hashtable SeatProps(int position, const std::string& id, int level) {
        net::Hashtable h;
        if (position >= 0) h[PhotonVar::POSITION] = position;
        h[PhotonVar::PlayerID] = id;
        h[PhotonVar::PlayerLevel] = level;
        return h;
    }

    // False comes back either when the connect call is refused at once or when the master server
    // is not reached within the limit given to RunUntil.
    bool Connect(net::Client& c) {
        if (!c.ConnectUsingSettings({kVersion, "eu"})) return false;
        return cluster.RunUntil([&] { return c.State() == net::ClientState::ConnectedToMasterServer; }, 600);
    }

    // A player in its own app, joining (or creating) the room with these properties.
    net::Client& AddPlayer(const std::string& nick, const net::Hashtable& props) {
        // The vector holds pointers, so the returned client and the app behind it stay valid when
        // a later AddPlayer makes the vector grow.
        others.push_back(std::make_unique<engine::App>(Options(nick)));
        engine::App& a = *others.back();
        a.log().echo = false;
        // The app must be in the cluster before Connect, because the wait inside it advances only
        // what the cluster steps.
        cluster.Add(a);
        service.Attach(a);
        net::Client& c = net::Client::For(a);
        {
            // The scope makes this player's app the current one while its client is set up. The
            // properties are set before joining, so the others see the seat claim as soon as the
            // player appears.
            engine::App::Scope s(a);
            c.SetNickName(nick);
            c.SetLocalPlayerProperties(props);
        }
        // ASSERT macros need a void function and this one returns a reference, so a failed
        // connection is recorded and the helper carries on.
        EXPECT_TRUE(Connect(c));
        Enter(c, a);
        return c;
    }

    // The first player to enter creates the room and the rest join it. The order of EnterMe and
    // AddPlayer in a test therefore decides who is master and who claimed a seat first.
    void Enter(net::Client& c, engine::App& a) {
        const bool exists = service.FindRoom(kRoom).has_value();
        {
            engine::App::Scope s(a);
            if (exists) EXPECT_TRUE(c.JoinRoom(kRoom));
            else EXPECT_TRUE(c.CreateRoom(kRoom));
        }
        EXPECT_TRUE(cluster.RunUntil([&] { return c.InRoom(); }, 600));
    }

    void EnterMe(const net::Hashtable& props) {
        Me().SetLocalPlayerProperties(props);
        ASSERT_TRUE(Connect(Me()));
        Enter(Me(), rig.app());
    }

    // Every member has heard of every other one and of every property change.
    void Settle() {
        // others leaves out the local player, hence the one added.
        const std::size_t n = others.size() + 1;
        // This wait covers only the local player's list; the ten extra steps let property changes
        // arrive and the other apps catch up.
        ASSERT_TRUE(cluster.RunUntil([&] { return Me().PlayerList().size() == n; }, 600));
        cluster.Step(10);
    }

    // Keys missing from h keep their values: the reserved-seat test sends RESERVE alone and still
    // finds POSITION at 2 afterwards.
    void SetMyProperties(const net::Hashtable& h) {
        Me().SetLocalPlayerProperties(h);
        cluster.Step(10);
    }

    std::string Text(const char* name) { return Localization::Default().Translate(name); }
    TestGame& game() { return *rig.game; }
};

TEST_F(SeatingTest, ScreenIndexIsSeatMinusOwnSeat) {
    rig.Activate();
    EnterMe(SeatProps(2, "ME", 12));
    AddPlayer("Ana", SeatProps(0, "A0", 7));
    AddPlayer("Bob", SeatProps(3, "B3", 8));
    Settle();
    game().UpdatePlayerPositions();

    // Screen place i shows seat (own + i) % 4. With own seat 2 that gives 2, 3, 0, 1, so Ana in
    // seat 0 sits opposite at place 2, Bob in seat 3 at place 1, and free seat 1 falls to the bot
    // at place 3.
    const int seatAt[4] = {2, 3, 0, 1};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(rig.Seat(i).PlayerId, seatAt[i]) << i;
        EXPECT_EQ(rig.Seat(i).index, i);
        // The colour follows the parity of the table seat, not the screen place, so each device
        // paints the same team blue.
        EXPECT_EQ(rig.game->TeamColor[i]->color, seatAt[i] % 2 == 0 ? ImageManager::Default().Blue : ImageManager::Default().Red);
    }
    EXPECT_FALSE(game().AmISpectator);
    EXPECT_TRUE(rig.Seat(0).IsLocal);
    EXPECT_EQ(rig.Seat(0).PlayerName, "Me");
    EXPECT_EQ(rig.Seat(2).PlayerName, "Ana");
    EXPECT_EQ(rig.Seat(2).PlayFabID, "A0");
    EXPECT_EQ(rig.Seat(2).PlayerLevel, 7);
    EXPECT_EQ(rig.Seat(1).PlayerName, "Bob");
    EXPECT_TRUE(rig.Seat(3).IsBot);
    EXPECT_EQ(rig.Seat(3).PlayerName, "Bot1");
    EXPECT_EQ(rig.game->PlayerNames[3]->text, "Bot1");
    EXPECT_EQ(rig.game->PlayerNames[2]->text, "Ana");
    // The local player's own name label is hidden, although the seat data still holds "Me".
    EXPECT_FALSE(rig.game->PlayerNames[0]->gameObject()->activeSelf());

    EXPECT_EQ(rig.game->TeamText[0]->text, Text("PointsUs"));
    EXPECT_EQ(rig.game->TeamText[1]->text, Text("PointsThem"));
    EXPECT_TRUE(rig.game->GiveUpButton->activeSelf());
    EXPECT_EQ(rig.game->ExitMessage->text, Localization::Default().Translate(TranslateKey::WarningPenalty));
    EXPECT_TRUE(rig.game->SettingButton->activeSelf());
    EXPECT_FALSE(rig.game->ExitButton->activeSelf());
    EXPECT_EQ(rig.app().prefs().GetInt(Keys::GamePosition, -1), 2);
    EXPECT_EQ(rig.app().prefs().GetString(Keys::RoomName), kRoom);
    // A set drops repeats and order, so the check is only about who was reported. The gateway may
    // also be given the bots' empty ids and the own id, which are removed before comparing.
    std::set<std::string> met(gateway.opponentsAdded.begin(), gateway.opponentsAdded.end());
    met.erase("");  // bots
    met.erase(PlayFabOperation::ID());
    EXPECT_EQ(met, (std::set<std::string>{"A0", "B3"}));
    EXPECT_TRUE(gateway.coinChanges.empty());  // a seated player pays at game start, not here

    // The master publishes the names by seat.
    cluster.Step(10);
    const auto& props = Me().CurrentRoom()->CustomProperties;
    EXPECT_EQ(props.Get("Players0").AsString(), "Ana");
    // A bot's seat is published as an empty name, even though its label on screen reads "Bot1".
    EXPECT_EQ(props.Get("Players1").AsString(), "");
    EXPECT_EQ(props.Get("Players2").AsString(), "Me");
    EXPECT_EQ(props.Get("Players3").AsString(), "Bob");
}

TEST_F(SeatingTest, OddOwnSeatSwapsTheTeamCaptions) {
    rig.Activate();
    game().FriendlyTable = true;
    EnterMe(SeatProps(1, "ME", 12));
    Settle();
    game().UpdatePlayerPositions();
    // Caption 0 belongs to seats 0 and 2 and caption 1 to seats 1 and 3. From seat 1 the even team
    // is the opponent, so the words change places while the captions stay put.
    EXPECT_EQ(rig.game->TeamText[0]->text, Text("PointsThem"));
    EXPECT_EQ(rig.game->TeamText[1]->text, Text("PointsUs"));
    // With FriendlyTable set there is no giving up, and the exit message is a plain confirmation
    // instead of the penalty warning.
    EXPECT_FALSE(rig.game->GiveUpButton->activeSelf());
    EXPECT_EQ(rig.game->ExitMessage->text, Localization::Default().Translate(TranslateKey::QuitConfirmation));
}

TEST_F(SeatingTest, AWatcherSeesSeatZeroAtTheBottomAndFreeSeatsBob) {
    rig.Activate();
    game().OpenTable = true;
    AddPlayer("Ana", SeatProps(1, "A1", 7));
    AddPlayer("Bob", SeatProps(3, "B3", 7));
    EnterMe(SeatProps(-1, "ME", 12));
    Settle();
    game().UpdatePlayerPositions();

    EXPECT_TRUE(game().AmISpectator);
    EXPECT_FALSE(rig.Seat(0).IsLocal);
    // A watcher has no own seat to subtract, so screen place and table seat are the same number.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(rig.Seat(i).PlayerId, i);
    EXPECT_EQ(rig.Seat(1).PlayerName, "Ana");
    EXPECT_EQ(rig.game->PlayerNames[0]->text, "");  // a free seat shows no bot name to a watcher
    EXPECT_EQ(rig.game->PlayerNames[1]->text, "Ana");
    // A watcher belongs to neither team, so both captions carry the neutral text.
    EXPECT_EQ(rig.game->TeamText[0]->text, Text("TotalScore"));
    EXPECT_EQ(rig.game->TeamText[1]->text, Text("TotalScore"));
    EXPECT_FALSE(rig.game->ResumeButton->activeSelf());
    EXPECT_FALSE(rig.game->GiveUpButton->activeSelf());
    EXPECT_FALSE(rig.game->SettingButton->activeSelf());
    EXPECT_TRUE(rig.game->ExitButton->activeSelf());
    // No seat is stored for a watcher, unlike the seated case, where GamePosition holds the seat
    // number.
    EXPECT_FALSE(rig.app().prefs().HasKey(Keys::GamePosition));

    EXPECT_EQ(rig.game->ProfileImages[0]->sprite, ImageManager::Default().EmptySpotTexture);
    EXPECT_TRUE(ui::Tweener::IsTweening(rig.game->ProfileImages[0]->gameObject()));
    EXPECT_FALSE(ui::Tweener::IsTweening(rig.game->ProfileImages[1]->gameObject()));
    rig.Run(1.0f);
    // The absolute value accepts a bob in either direction; only the distance of about 4 after one
    // second matters.
    EXPECT_NEAR(std::fabs(rig.game->ProfileImages[0]->transform().localPosition().y), 4, 0.1);
}

TEST_F(SeatingTest, ALaterClaimantOfATakenSeatStepsAside) {
    rig.Activate();
    // Ana must enter before the local player: both claim seat 1, and the earlier member keeps it.
    AddPlayer("Ana", SeatProps(1, "A1", 7));
    EnterMe(SeatProps(1, "ME", 12));
    Settle();
    // The probe is made just before the call under test, after the joining and settling are over.
    LogProbe log(rig.app());
    game().UpdatePlayerPositions();

    EXPECT_TRUE(game().AmISpectator);
    EXPECT_TRUE(log.Has("Someone sitting in my position so I step aside -> Me -> 1"));
    EXPECT_TRUE(rig.message->isOn());
    EXPECT_EQ(rig.message->descriptionText, Text("PositionLost"));
    for (int i = 0; i < 4; ++i) EXPECT_EQ(rig.Seat(i).PlayerId, i);
    EXPECT_EQ(rig.Seat(1).PlayerName, "Ana");
    EXPECT_TRUE(rig.Seat(0).IsBot);
    // Giving up the seat also removes POSITION from the player's network properties, and that
    // change needs some steps to come back.
    cluster.Step(10);
    EXPECT_FALSE(Me().LocalPlayer().CustomProperties.Contains(PhotonVar::POSITION));
    EXPECT_TRUE(gateway.coinChanges.empty());
}

TEST_F(SeatingTest, InvalidPositionsAreLoggedAndIgnored) {
    rig.Activate();
    EnterMe(SeatProps(0, "ME", 12));
    net::Hashtable bad = SeatProps(-1, "A1", 7);
    // Seats run from 0 to 3, so 7 is a number of the right type but out of range, while Bob's
    // "two" below has the wrong type. Both must be refused without disturbing the local player in
    // seat 0.
    bad[PhotonVar::POSITION] = 7;
    AddPlayer("Ana", bad);
    net::Hashtable text = SeatProps(-1, "B1", 7);
    text[PhotonVar::POSITION] = "two";
    AddPlayer("Bob", text);
    Settle();
    LogProbe log(rig.app());
    game().UpdatePlayerPositions();
    EXPECT_EQ(log.Errors("Invalid Position: Ana:7"), 1);
    EXPECT_EQ(log.Errors("Invalid Position: Bob:"), 1);
    for (int i = 1; i < 4; ++i) EXPECT_TRUE(rig.Seat(i).IsBot) << i;
    EXPECT_FALSE(game().AmISpectator);
}

TEST_F(SeatingTest, AnOwnSeatOutsideTheTableMakesTheDeviceWatch) {
    rig.Activate();
    AddPlayer("Ana", SeatProps(2, "A2", 7));
    net::Hashtable mine = SeatProps(-1, "ME", 12);
    mine[PhotonVar::POSITION] = 9;
    EnterMe(mine);
    Settle();
    LogProbe log(rig.app());
    game().UpdatePlayerPositions();
    EXPECT_TRUE(game().AmISpectator);
    // The refused seat 9 must not be used as an offset: Ana in seat 2 appears at place 2, as for
    // any watcher.
    EXPECT_EQ(rig.Seat(2).PlayerName, "Ana");
    EXPECT_GE(log.Errors("Invalid Position: Me:9"), 1);
}

TEST_F(SeatingTest, AWatcherWhoSitsPaysTheFeeOnce) {
    rig.Activate();
    AddPlayer("Ana", SeatProps(1, "A1", 7));
    EnterMe(SeatProps(-1, "ME", 12));
    Settle();
    // This first pass makes the device a watcher. The fee is tied to the change from watching to
    // sitting, so without it the later pass would not show the charge.
    game().UpdatePlayerPositions();
    EXPECT_TRUE(game().AmISpectator);
    EXPECT_TRUE(gateway.coinChanges.empty());

    net::Hashtable sit;
    sit[PhotonVar::POSITION] = 3;
    SetMyProperties(sit);
    game().UpdatePlayerPositions();
    EXPECT_FALSE(game().AmISpectator);
    EXPECT_EQ(rig.Seat(0).PlayerId, 3);
    EXPECT_EQ(rig.Seat(2).PlayerName, "Ana");  // seat 1 is two places from seat 3
    EXPECT_EQ(gateway.coinChanges, std::vector<int>{-Utils::GameCoin()});

    game().UpdatePlayerPositions();  // a later pass charges nothing
    EXPECT_EQ(gateway.coinChanges.size(), 1u);
}

TEST_F(SeatingTest, NoSeatedHumanLeavesTheTable) {
    rig.Activate();
    EnterMe(SeatProps(-1, "ME", 12));
    Settle();
    // The record is copied while the table still exists, since the lobby load removes the table's
    // objects a few steps later.
    const auto record = rig.data->GetSerializedData();
    game().UpdatePlayerPositions();
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(rig.Seat(i).IsBot);
    cluster.Step(3);  // the lobby replaces the table scene: its objects are gone from here on
    EXPECT_EQ(lobbyLoads, 1);
    // Leaving from a room keeps the record for a rejoin.
    ASSERT_TRUE(rig.app().prefs().HasKey(Keys::GameData));
    // The preference holds encrypted text, so it is decrypted first and must then match the record
    // byte for byte.
    EXPECT_EQ(AES::DecryptToByteArray(rig.app().prefs().GetString(Keys::GameData)), record);
}

TEST_F(SeatingTest, AReservedSeatBecomesThePosition) {
    rig.Activate();
    AddPlayer("Ana", SeatProps(1, "A1", 7));
    net::Hashtable reserve = SeatProps(-1, "ME", 12);
    reserve[PhotonVar::RESERVE] = 2;
    EnterMe(reserve);
    Settle();
    // SitOnSpot alone turns RESERVE into POSITION, removes the reservation and stores the seat; no
    // seating pass is run here.
    game().SitOnSpot();
    cluster.Step(10);
    const auto& props = Me().LocalPlayer().CustomProperties;
    EXPECT_EQ(props.Get(PhotonVar::POSITION).AsInt(-1), 2);
    EXPECT_FALSE(props.Contains(PhotonVar::RESERVE));
    EXPECT_EQ(rig.app().prefs().GetInt(Keys::GamePosition, -1), 2);

    // A reservation that names no seat is dropped.
    net::Hashtable bad;
    bad[PhotonVar::RESERVE] = 6;
    SetMyProperties(bad);
    LogProbe log(rig.app());
    game().SitOnSpot();
    cluster.Step(10);
    EXPECT_EQ(log.Errors("Invalid reserved seat"), 1);
    // Dropping the bad reservation leaves the seat taken earlier untouched.
    EXPECT_EQ(Me().LocalPlayer().CustomProperties.Get(PhotonVar::POSITION).AsInt(-1), 2);
    EXPECT_FALSE(Me().LocalPlayer().CustomProperties.Contains(PhotonVar::RESERVE));
}

TEST_F(SeatingTest, PresenceInARoomNamesTheRoom) {
    // The room is entered before activation, the reverse of the other tests, because the status is
    // sent on activation and takes its message from the room the client is in then.
    EnterMe(SeatProps(0, "ME", 12));
    rig.Activate();
    ASSERT_EQ(hub.statuses.size(), 1u);
    EXPECT_EQ(hub.statuses[0].status, static_cast<int>(UserStatus::Playing));
    EXPECT_EQ(hub.statuses[0].message, kRoom);
}

TEST_F(SeatingTest, RemoteCallsGoThroughTheRoomOnlyInsideOne) {
    rig.Activate();
    LogProbe log(rig.app());
    EXPECT_FALSE(game().SendRpc("Ping", net::RpcTarget::All, {}));
    EXPECT_EQ(log.Warnings("not in a room"), 1);

    EnterMe(SeatProps(0, "ME", 12));
    net::Client& ana = AddPlayer("Ana", SeatProps(1, "A1", 7));
    Settle();
    int got = 0;
    {
        // The handler is registered with Ana's app current, so it belongs to her client and not to
        // the sender's.
        engine::App::Scope s(*others[0]);
        ana.RegisterRpc<int>("Ping", [&](const net::RpcCall&, int v) { got = v; });
    }
    // The argument is a 32-bit integer to match the int that Ana's handler takes. True only says
    // that the call was sent; it reaches her during the steps that follow.
    EXPECT_TRUE(game().SendRpc("Ping", net::RpcTarget::All, {net::Value(std::int32_t{5})}));
    cluster.Step(10);
    EXPECT_EQ(got, 5);
}

}  // namespace
