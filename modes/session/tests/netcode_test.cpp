// The room session over a room of several apps: seat indicators and what the turn timer reads of
// them, catching up with the master's record, the master switch, drops with the saved record,
// reconnect and re-join attempts, watchers, seat requests, room switches and focus.
#include <algorithm>

#include "core/constants/Keys.h"
#include "core/crypto/AES.h"
#include "testing/online_test_rig.h"
#include "core/widgets/SpectatorListEntry.h"
#include "modes/session/Netcode.h"
#include "platform/net/ErrorCode.h"

namespace {

// Adds one Netcode session per peer to the online rig. The outer vectors are indexed by peer and
// the inner arrays by seat; Start fills them, so a test that reads them has to call it first.
class NetcodeTest : public onl::OnlineRig {
protected:
    std::vector<Netcode*> nc;
    std::vector<std::array<ui::Image*, 4>> lights;
    std::vector<engine::GameObject*> panel, content;
    std::vector<std::array<engine::GameObject*, 4>> waitSpots;

    // Peers with these seats (-1 watcher); a peer in `rejoin` starts with the rejoin mark.
    void Start(const std::vector<int>& seats, const std::vector<std::size_t>& rejoin = {},
               const std::vector<std::string>& nicks = {}) {
        // Nicknames are set and given three steps before the sessions exist, so a session is built
        // in a room whose names are already in place.
        MakeRoom(seats);
        for (std::size_t i = 0; i < nicks.size(); ++i) Do(i, [&] { C(i).SetNickName(nicks[i]); });
        Step(3);
        // Sized before the loop because AddSession, run through Build, writes its objects by peer
        // index.
        nc.assign(peers.size(), nullptr);
        lights.resize(peers.size());
        panel.resize(peers.size());
        content.resize(peers.size());
        waitSpots.resize(peers.size());
        for (std::size_t i = 0; i < peers.size(); ++i) {
            // The mark has to be in the preferences before Build creates the session; set later,
            // it would no longer be a starting condition.
            if (std::count(rejoin.begin(), rejoin.end(), i))
                Do(i, [] { engine::App::Current().prefs().SetString(Keys::IsItReJoin, "true"); });
            Build(i, [&, i](onl::Peer& p) { AddSession(i, p); }, false);
            Do(i, [&] { P(i).data->SetGameState(GameState::TurnSelectingCard); });
            // These are the remote calls the tests count later through CallsNamed.
            Spy(i, {"UpdateGiveUpRPC", "BroadCastGameDataOnDemand", "RequestPauseRPC"});
        }
        SeatAll();
        Step(3);
    }

    void AddSession(std::size_t i, onl::Peer& p) {
        auto* go = engine::GameObject::Create("Netcode", p.root);
        Netcode* n = go->AddComponent<Netcode>();
        nc[i] = n;
        n->MultiGame = p.table;
        n->MyTimeManager = p.timer;
        n->DataManager = p.data;
        n->WaitingForTheHost = p.waiting;
        panel[i] = engine::GameObject::Create("DisconnectPanel", go);
        panel[i]->SetActive(false);
        n->DisconnectPanel = panel[i];
        for (int k = 0; k < 4; ++k) {
            lights[i][k] = engine::GameObject::Create("Light" + std::to_string(k), go)->AddComponent<ui::Image>();
            n->ConnectionStatus[k] = lights[i][k];
            waitSpots[i][k] = engine::GameObject::Create("Wait" + std::to_string(k), go);
            // Wait spots lie at x = 10 * seat and y = -20, far from the list at (100, 50), so a
            // row's position tells where it was sent: seat 1's spot is (10, -20).
            waitSpots[i][k]->transform().SetPosition({10.0f * static_cast<float>(k), -20, 0});
            n->WaitingListPositions[k] = waitSpots[i][k];
        }
        auto* prefab = engine::GameObject::Create("SpectatorRow", go);
        prefab->SetActive(false);
        prefab->AddComponent<SpectatorListEntry>();
        n->SpectatorPrefab = prefab;
        content[i] = engine::GameObject::Create("Spectators", go);
        content[i]->transform().SetPosition({100, 50, 0});
        n->SpectatorContent = content[i];
        p.timer->NetworkManager = n;
    }

    // Names of the list rows in child order. A row already marked for destruction can still be a
    // child, so it is skipped and does not count as listed.
    std::vector<std::string> Rows(std::size_t i) {
        std::vector<std::string> out;
        for (int k = 0; k < content[i]->transform().childCount(); ++k) {
            engine::GameObject* row = content[i]->transform().GetChild(k)->gameObject();
            if (!row->IsDestroying()) out.push_back(row->name);
        }
        return out;
    }
    // Copies the matching calls out of the peer's call log without clearing it, so counts add up
    // over the whole test.
    std::vector<onl::SeenCall> CallsNamed(std::size_t i, const std::string& name) {
        std::vector<onl::SeenCall> out;
        for (auto& c : P(i).calls)
            if (c.name == name) out.push_back(c);
        return out;
    }
    // Reads the record from peer i's own data, whichever peer that is; comparing two peers'
    // results shows whether they hold the same state.
    std::vector<std::uint8_t> ServerRecord(std::size_t i) {
        std::vector<std::uint8_t> out;
        Do(i, [&] { out = *P(i).data->GetSerializedData(); });
        return out;
    }
    void SetProps(std::size_t i, const net::Hashtable& props) {
        Do(i, [&] { C(i).SetLocalPlayerProperties(props); });
    }
};

// ---------------------------------------------------------------- indicators

TEST_F(NetcodeTest, IndicatorsShowConnectedPlayersBotsAndDroppedPlayers) {
    Start({0, 2});
    struct Case {
        int index;
        engine::Color color;
        bool connected, disconnected;
    };
    // Only seats 0 and 2 are taken, so 1 and 3 are bot seats, which count as neither connected nor
    // disconnected.
    const std::vector<Case> start = {{0, Netcode::Connected, true, false},
                                     {1, Netcode::BotSeat, false, false},
                                     {2, Netcode::Connected, true, false},
                                     {3, Netcode::BotSeat, false, false}};
    for (const auto& c : start) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(lights[0][c.index]->color, c.color);
        EXPECT_EQ(nc[0]->IsPlayerConnected(c.index), c.connected);
        EXPECT_EQ(nc[0]->IsPlayerDisconnected(c.index), c.disconnected);
    }
    // Seat numbers just outside 0..3 answer false on both questions.
    EXPECT_FALSE(nc[0]->IsPlayerConnected(4));
    EXPECT_FALSE(nc[0]->IsPlayerDisconnected(-1));

    // p1 (seat 2) drops and stays away for a while.
    service.RefuseReconnects(C(1), 1);
    // A value other than 1 is planted so that the reset caused by the drop can be seen.
    P(0).timer->AfkReduction[2] = 0.4f;
    SetRecord(GameState::TurnSelectingCard, 2, 0);
    // Seat 2's turn is already being timed when its player drops, so the timeout check further
    // down covers a turn that is shortened while it runs.
    Do(0, [&] { P(0).timer->StartTheTiming(); });
    service.Drop(C(1));
    Step(3);
    EXPECT_EQ(lights[0][2]->color, Netcode::Disconnected);
    EXPECT_TRUE(nc[0]->IsPlayerDisconnected(2));
    EXPECT_FLOAT_EQ(P(0).timer->AfkReduction[2], 1);
    EXPECT_EQ(P(0).table->nextRoundUpdates, 1);
    auto giveUps = CallsNamed(0, "UpdateGiveUpRPC");
    ASSERT_EQ(giveUps.size(), 1u);
    // The drop also sends one give-up update for seat 2, with the flag false.
    EXPECT_EQ(giveUps[0].args, (std::vector<net::Value>{std::int32_t(2), false}));
    // The turn timer gives the dropped player's turn 2 s and the master acts then.
    EXPECT_FLOAT_EQ(P(0).timer->PlayerTimeout, 2);
    ASSERT_TRUE(RunUntil([&] { return P(0).timer->RPCSent; }));
    // The timer advances in frames, so it may pass 2 s by up to one frame; the small extra term
    // absorbs float rounding.
    EXPECT_LE(P(0).timer->timer, 2 + onl::kFrame + 1e-3f);

    // Back in the room after the second reconnect request.
    ASSERT_TRUE(RunUntil([&] { return C(1).InRoom(); }, 1200));
    Step(5);
    EXPECT_EQ(lights[0][2]->color, Netcode::Connected);
    // The returning peer has to recolour the others too, not just be recoloured by them.
    EXPECT_EQ(lights[1][0]->color, Netcode::Connected);
}

TEST_F(NetcodeTest, NewcomerTakesAFreeSeatAndAWaitingRequestGivesWay) {
    Start({0, 1, -1});
    // p1 leaves; its seat becomes free again at p0, and the watcher p2 asks for it.
    Do(1, [&] { C(1).LeaveRoom(); });
    Step(5);
    // The seat is reset by hand at p0, so the join below meets a free seat rather than one still
    // held for a dropped player.
    Do(0, [&] { P(0).table->GamePlayers[1]->ResetPlayerAttributes(1); });
    SetProps(2, {{PhotonVar::RESERVE, 1}});
    Step(5);
    P(0).timer->AfkReduction[1] = 0.16f;
    // Set while p1 is outside the room, so the bad level arrives together with the join instead of
    // as a later property change.
    SetProps(1, {{PhotonVar::PlayerLevel, net::Value("high")}});
    LogProbe probe(*P(0).app);
    Do(1, [&] { C(1).JoinRoom(kRoom); });
    ASSERT_TRUE(RunUntil([&] { return C(0).PlayerList().size() == 3; }));
    Step(5);
    const CardPlayer& seat = *P(0).table->GamePlayers[1];
    // One bad property costs only itself: name and ID are still taken, while the level ends at 0
    // with a single error logged.
    EXPECT_EQ(seat.PlayerName, "p1");
    EXPECT_FALSE(seat.IsBot);
    EXPECT_EQ(seat.PlayFabID, "ID1");
    EXPECT_EQ(seat.PlayerLevel, 0) << "a level that is not a number is not taken";
    EXPECT_EQ(probe.Errors("PlayerLevel"), 1);
    EXPECT_EQ(lights[0][1]->color, Netcode::Connected);
    EXPECT_FLOAT_EQ(P(0).timer->AfkReduction[1], 1);
    // The request is checked on the watcher's own client, so the withdrawal has to have reached
    // the peer that made it.
    EXPECT_FALSE(C(2).LocalPlayer().CustomProperties.Contains(PhotonVar::RESERVE));
}

TEST_F(NetcodeTest, MalformedSeatsColourNothing) {
    Start({0, 1});
    LogProbe probe(*P(0).app);
    // 9 is an integer but no seat, so this covers the range check; the text "1" further down
    // covers the type check.
    SetProps(1, {{PhotonVar::POSITION, 9}});
    Step(5);
    Do(0, [&] { nc[0]->CheckPlayersStatus(); });
    EXPECT_EQ(probe.Errors("\"Position\""), 2) << "the update and the recolour both refuse it";
    // Starts at 1 because seat 0 belongs to the observing peer and is rightly shown as connected.
    for (int k = 1; k < 4; ++k) EXPECT_NE(lights[0][k]->color, Netcode::Connected) << k;
    SetProps(1, {{PhotonVar::POSITION, net::Value("1")}});
    Step(5);
    for (int k = 1; k < 4; ++k) EXPECT_NE(lights[0][k]->color, Netcode::Connected) << k;
}

// ---------------------------------------------------------------- catching up

TEST_F(NetcodeTest, LateJoinerGetsTheMastersRecordOnce) {
    // Peer 2 is a watcher and the only one with the rejoin mark, so it alone waits for a record
    // from the start.
    Start({0, 1, -1}, {2});
    Step(10);
    const auto record = ServerRecord(0);
    ASSERT_EQ(P(2).table->restores.size(), 1u);
    EXPECT_EQ(P(2).table->restores[0], record);
    EXPECT_FALSE(nc[2]->NeedDataSync);
    EXPECT_TRUE(P(2).waiting->activeSelf()) << "shown until the table is ready again";
    EXPECT_TRUE(P(1).table->restores.empty()) << "a member that waits for nothing ignores it";
    EXPECT_TRUE(P(0).table->restores.empty());
    // The master sent its pause state first.
    ASSERT_FALSE(P(2).calls.empty());
    EXPECT_EQ(P(2).calls.front().name, "RequestPauseRPC");

    // Another member asks: only it applies the answer.
    Do(1, [&] { nc[1]->NeedFreshData(); });
    Step(10);
    EXPECT_EQ(P(1).table->restores.size(), 1u);
    EXPECT_EQ(P(2).table->restores.size(), 1u);
    // The answer reaches peer 2 both times, yet it restored only once: NeedDataSync on the
    // receiver, not the address of the call, decides who applies a record.
    EXPECT_EQ(CallsNamed(2, "BroadCastGameDataOnDemand").size(), 2u);

    // The master itself never asks; a record from a member is not the master's.
    Do(0, [&] { nc[0]->NeedFreshData(); });
    EXPECT_FALSE(nc[0]->NeedDataSync);
    // The flag is raised by hand so that only the check on the sender can stop the two-byte
    // record. It has to stay raised afterwards, since peer 2 is still waiting for the master.
    nc[2]->NeedDataSync = true;
    Do(1, [&] { C(1).Rpc("BroadCastGameDataOnDemand", net::RpcTarget::All, {net::Value(std::vector<std::uint8_t>{1, 2})}); });
    Step(5);
    EXPECT_EQ(P(2).table->restores.size(), 1u);
    EXPECT_TRUE(nc[2]->NeedDataSync);
}

TEST_F(NetcodeTest, MasterSwitchRestoresAnUnfinishedGameOnly) {
    Start({0, 1, 2});
    // A count of -1 keeps refusing, whereas 1 refuses a single request. Dropped peers therefore
    // stay away and cannot disturb who is master.
    for (std::size_t i = 0; i < 3; ++i) service.RefuseReconnects(C(i), -1);
    service.Drop(C(0));
    ASSERT_TRUE(RunUntil([&] { return C(1).IsMasterClient() || C(2).IsMasterClient(); }));
    Step(2);
    // Either remaining peer may become master, so the test takes whichever did; 3 - first gives
    // the other one, 2 for 1 and 1 for 2.
    const std::size_t first = C(1).IsMasterClient() ? 1 : 2, other = 3 - first;
    ASSERT_EQ(P(first).table->restores.size(), 1u);
    EXPECT_TRUE(P(first).table->restores[0].empty()) << "from its own record";
    EXPECT_TRUE(P(other).table->restores.empty());

    // Set before the second drop, because the finished flag has to be in place when this peer
    // becomes master.
    P(other).table->IsGameFinished = true;
    service.Drop(C(first));
    ASSERT_TRUE(RunUntil([&] { return C(other).IsMasterClient(); }));
    Step(2);
    EXPECT_TRUE(P(other).table->restores.empty()) << "a finished game does not restart";
}

// ---------------------------------------------------------------- drops and reconnection

TEST_F(NetcodeTest, DropSavesTheRecordAndComesBackIntoTheRoom) {
    Start({0, 1});
    // Moves peer 1 away from the values the drop should leave behind: the timer runs, a reduction
    // is 0.4 and the table is ready. The bid state also makes its record differ from the master's.
    Do(1, [&] {
        P(1).data->SetGameState(GameState::TurnSelectingBid);
        P(1).timer->StartTheTiming();
        P(1).timer->AfkReduction[3] = 0.4f;
        P(1).table->ReadyToPlay = true;
    });
    // Taken right before the drop, as the saved preference has to decrypt to exactly these bytes.
    const auto atDrop = ServerRecord(1);
    service.Drop(C(1));
    const double dropped = Now(1);
    Step(2);
    std::string saved;
    Do(1, [&] { saved = engine::App::Current().prefs().GetString(Keys::GameData); });
    ASSERT_FALSE(saved.empty());
    std::optional<std::vector<std::uint8_t>> bytes;
    Do(1, [&] { bytes = AES::DecryptToByteArray(saved); });
    ASSERT_TRUE(bytes);
    EXPECT_EQ(*bytes, atDrop);
    EXPECT_TRUE(P(1).waiting->activeSelf());
    EXPECT_FALSE(P(1).table->ReadyToPlay);
    EXPECT_FALSE(P(1).timer->StartTiming);
    EXPECT_FLOAT_EQ(P(1).timer->AfkReduction[3], 1);
    EXPECT_EQ(lights[1][0]->color, Netcode::Disconnected);
    EXPECT_TRUE(nc[1]->Reconnecting());

    ASSERT_TRUE(RunUntil([&] { return nc[1]->ReconnectAttempts() == 1; }));
    // The first attempt may not come earlier than ReconnectWait after the drop.
    EXPECT_GE(Now(1) - dropped, Netcode::ReconnectWait);
    ASSERT_TRUE(RunUntil([&] { return !P(1).table->restores.empty(); }, 1200));
    EXPECT_TRUE(C(1).InRoom());
    // Peer 1 was moved to TurnSelectingBid while the master was left at TurnSelectingCard, so a
    // match here means the master's record was restored and not the one saved at the drop.
    EXPECT_EQ(P(1).table->restores[0], ServerRecord(0));
    EXPECT_EQ(lights[1][0]->color, Netcode::Connected);
    EXPECT_FALSE(nc[1]->Reconnecting());
}

TEST_F(NetcodeTest, ReconnectRequestsStopAfterThreeRefusals) {
    Start({0, 1});
    service.RefuseReconnects(C(1), -1);
    LogProbe probe(*P(1).app);
    service.Drop(C(1));
    Step(2);
    const double dropped = Now(1);
    std::vector<double> at;
    int seen = 0;
    // The predicate doubles as a recorder: it notes the time since the drop whenever the attempt
    // count changes, and ends the run once the session stops reconnecting.
    ASSERT_TRUE(RunUntil([&] {
        if (nc[1]->ReconnectAttempts() != seen) {
            seen = nc[1]->ReconnectAttempts();
            at.push_back(Now(1) - dropped);
        }
        return !nc[1]->Reconnecting();
    }));
    // Runs on well past the 3 s spacing, so a fourth attempt would show in the count.
    RunFor(20);
    EXPECT_EQ(nc[1]->ReconnectAttempts(), Netcode::MaxReconnectAttempts);
    ASSERT_EQ(at.size(), 3u);
    // Attempts are expected about 3, 6 and 9 s after the drop.
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(at[k], 3.0 * (k + 1), 0.1) << k;
    EXPECT_EQ(C(1).State(), net::ClientState::Disconnected);
    EXPECT_EQ(probe.Warnings("giving up"), 1);
}

TEST_F(NetcodeTest, JoinFailuresRetryWithAGrowingWait) {
    Start({0, 1});
    std::vector<double> failures;
    double joined = -1;
    int toFail = 4;
    // Arms a failure on reaching the master server, so the first join is refused. The failure
    // handler then arms the next one while toFail is above zero: it falls 4, 3, 2, 1, 0, which
    // gives four refusals before the fifth join succeeds.
    C(1).OnConnectedToMaster.Add([&] { service.FailNextJoin(C(1), net::ErrorCode::RoomClosed); }, this);
    C(1).OnJoinRoomFailed.Add(
        [&](int, const std::string&) {
            failures.push_back(Now(1));
            if (--toFail > 0) service.FailNextJoin(C(1), net::ErrorCode::RoomClosed);
        },
        this);
    C(1).OnJoinedRoom.Add([&] { joined = Now(1); }, this);
    service.Drop(C(1));
    ASSERT_TRUE(RunUntil([&] { return joined >= 0; }, 3000));
    ASSERT_EQ(failures.size(), 4u);
    // Adding the successful join gives five times and so four gaps, expected at 2, 3, 4 and 5 s;
    // RoomJoinDelay ends at the last of these.
    failures.push_back(joined);
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(failures[k + 1] - failures[k], 2.0 + k, 0.1) << "after failure " << k + 1;
    EXPECT_FLOAT_EQ(nc[1]->RoomJoinDelay, 5);
    ASSERT_TRUE(RunUntil([&] { return !P(1).table->restores.empty(); }));
}

TEST_F(NetcodeTest, VanishedRoomOrExpiredTicketShowsTheDisconnectPanel) {
    Start({0, 1, 2});
    // who and codes are read in pairs: peer 1 finds its room gone, peer 2 has an expired ticket.
    const std::size_t who[] = {1, 2};
    const int codes[] = {net::ErrorCode::RoomDoesNotExist, net::ErrorCode::TicketExpired};
    int failed[2] = {0, 0};
    for (int k = 0; k < 2; ++k) {
        const std::size_t i = who[k];
        // i and k are captured by value because the handlers run after their loop pass has ended.
        // The failure is armed only on reaching the master server, so reconnecting works and the
        // join itself is what fails.
        C(i).OnConnectedToMaster.Add([&, i, k] { service.FailNextJoin(C(i), codes[k]); }, this);
        C(i).OnJoinRoomFailed.Add([&, k](int, const std::string&) { ++failed[k]; }, this);
        service.Drop(C(i));
    }
    // 30 s is far longer than the waits between join retries, so a session that kept trying would
    // count more than one failure.
    RunFor(30);
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(codes[k]);
        const std::size_t i = who[k];
        EXPECT_EQ(failed[k], 1) << "no further attempts";
        EXPECT_TRUE(panel[i]->activeSelf());
        EXPECT_FALSE(nc[i]->Reconnecting());
        EXPECT_FALSE(C(i).InRoom());
    }
}

TEST_F(NetcodeTest, ExpiredTicketOnADropLeavesWithoutSaving) {
    Start({0, 1});
    service.Drop(C(1), net::DisconnectCause::AuthenticationTicketExpired);
    // 12 s outlasts the usual attempts at about 3, 6 and 9 s, so a count of zero means none was
    // started.
    RunFor(12);
    Do(1, [&] { EXPECT_FALSE(engine::App::Current().prefs().HasKey(Keys::GameData)); });
    EXPECT_EQ(nc[1]->ReconnectAttempts(), 0);
    EXPECT_FALSE(nc[1]->Reconnecting());
    EXPECT_EQ(C(1).State(), net::ClientState::Disconnected);
}

// ---------------------------------------------------------------- focus

TEST_F(NetcodeTest, LosingFocusDisconnectsAMasterWithCompanyOnly) {
    Start({0, 1});
    // Without this peer 0 could return, and peer 1 would not be alone for the second half.
    service.RefuseReconnects(C(0), -1);
    P(0).app->SetFocus(false);
    Step(3);
    EXPECT_FALSE(C(0).InRoom());
    ASSERT_TRUE(RunUntil([&] { return C(1).IsMasterClient(); }));
    Step(3);
    // Peer 1 must already count itself as alone before it loses focus, or the check below would
    // test the other case.
    ASSERT_EQ(nc[1]->TotalNumberOfPlayers, 1);
    P(1).app->SetFocus(false);
    Step(3);
    EXPECT_TRUE(C(1).InRoom()) << "alone in the room it keeps the connection";
    P(1).app->SetFocus(true);
    P(0).app->SetFocus(true);
}

// ---------------------------------------------------------------- watchers and seat requests

TEST_F(NetcodeTest, SpyAccountsAreShortNamesStartingWithSpy) {
    struct Case {
        const char* name;
        bool spy;
    };
    // The prefix is case-sensitive and five characters is the longest accepted name: "Spy12"
    // passes and "Spy123" does not. The last name has five characters but seven bytes in UTF-8, so
    // it passes only if characters are counted.
    for (const auto& c : std::vector<Case>{{"Spy", true},
                                           {"Spy12", true},
                                           {"Spy123", false},
                                           {"spy12", false},
                                           {"SPY12", false},
                                           {"Sp", false},
                                           {"", false},
                                           {"Spyاب", true}})
        EXPECT_EQ(Netcode::IsSpyAccount(c.name), c.spy) << c.name;
}

TEST_F(NetcodeTest, WatcherListShowsUnseatedMembersOnly) {
    // Of the six, p0 and p1 are seated and w5 becomes seated through the key, which makes
    // NumberOfPlayers 3. Spy1 is a spy name and stays hidden. Spyabc is too long and spy12 is
    // lower case, so these two are listed.
    Start({0, 1, -1, -1, -1, -1}, {}, {"p0", "p1", "Spy1", "Spyabc", "spy12", "w5"});
    SetProps(5, {{PhotonVar::POSITION, -1}});  // the key alone makes a seated member
    Step(5);
    // Checked at the master and at a watcher, because both build the list for themselves.
    for (std::size_t i : {std::size_t(0), std::size_t(3)}) {
        SCOPED_TRACE(i);
        EXPECT_EQ(nc[i]->TotalNumberOfPlayers, 6);
        EXPECT_EQ(nc[i]->NumberOfPlayers, 3);
        EXPECT_EQ(Rows(i), (std::vector<std::string>{"Spyabc", "spy12"}));
    }
    Step(80);  // the rows slide into their places
    auto* row0 = content[0]->transform().GetChild(0)->gameObject();
    auto* row1 = content[0]->transform().GetChild(1)->gameObject();
    // The first row rests at the list's own position, and the next one 2 units to its left at the
    // same height.
    EXPECT_NEAR(row0->transform().position().x, 100, 1e-3);
    EXPECT_NEAR(row1->transform().position().x, 98, 1e-3);
    EXPECT_NEAR(row1->transform().position().y, 50, 1e-3);
    auto* entry = row0->GetComponent<SpectatorListEntry>();
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->PlayFabID, "ID3");
    EXPECT_EQ(entry->PlayerLevel, 10);

    // A watcher asking for seat 1 waits beside it; one who sits down leaves the list.
    SetProps(4, {{PhotonVar::RESERVE, 1}});
    Step(80);
    // Peer 4 is spy12, the second row, so row1 is the one that moves to seat 1's spot at (10,
    // -20).
    EXPECT_NEAR(row1->transform().position().x, waitSpots[0][1]->transform().position().x, 1e-3);
    EXPECT_NEAR(row1->transform().position().y, -20, 1e-3);
    SetProps(3, {{PhotonVar::POSITION, 2}});
    Step(5);
    // Peer 3, listed as Spyabc, now has a seat: its row goes and the seated count rises from 3 to
    // 4.
    EXPECT_EQ(Rows(0), std::vector<std::string>{"spy12"});
    EXPECT_EQ(nc[0]->NumberOfPlayers, 4);
    EXPECT_GE(P(0).table->nextRoundUpdates, 1);
}

TEST_F(NetcodeTest, TwoRequestsForOneSeatLeaveItToTheFirst) {
    Start({0, 1, -1, -1});
    SetProps(2, {{PhotonVar::RESERVE, 3}});
    // Lets the first request spread before the second is made, so their order is clear.
    Step(2);
    SetProps(3, {{PhotonVar::RESERVE, 3}});
    Step(8);
    // Read from the master's view of peer 2, so the surviving request is known beyond the peer
    // that made it.
    EXPECT_EQ(C(0).GetPlayer(C(2).LocalPlayer().ActorNumber)->CustomProperties.Get(PhotonVar::RESERVE).AsInt(-1), 3);
    EXPECT_FALSE(C(3).LocalPlayer().CustomProperties.Contains(PhotonVar::RESERVE));
    // Another seat is no clash.
    SetProps(3, {{PhotonVar::RESERVE, 2}});
    Step(8);
    EXPECT_EQ(C(3).LocalPlayer().CustomProperties.Get(PhotonVar::RESERVE).AsInt(-1), 2);
}

// ---------------------------------------------------------------- room switches

TEST_F(NetcodeTest, TableLockAndChatSwitchFollowTheRoom) {
    Start({0, 1});
    std::vector<bool> chat;
    // Listens at peer 1 while peer 0 makes the change, so the values have to travel through the
    // room.
    nc[1]->ChatStatusFunction.Add([&](bool on) { chat.push_back(on); });
    LogProbe probe(*P(1).app);
    Do(0, [&] { C(0).SetRoomProperties({{LobbyVar::OpenTable, false}, {LobbyVar::ChatAllowed, true}}); });
    Step(5);
    EXPECT_EQ(P(1).table->locks, std::vector<bool>{false});
    EXPECT_EQ(chat, std::vector<bool>{true});
    Do(0, [&] { C(0).SetRoomProperties({{LobbyVar::OpenTable, net::Value("yes")}, {LobbyVar::ChatAllowed, 1}}); });
    Step(5);
    // Text for the lock and the number 1 for the chat switch are both refused: neither list grows,
    // one error is logged for each, and 1 is not read as true.
    EXPECT_EQ(P(1).table->locks.size(), 1u);
    EXPECT_EQ(chat.size(), 1u);
    EXPECT_EQ(probe.Errors("\"OT\""), 1);
    EXPECT_EQ(probe.Errors("\"CA\""), 1);
}

}  // namespace
