// Online Hokm between several apps: whole games with matching records, a bot seat and a player
// whose time runs out, a late watcher, the master dropping, a player coming back, a surrender; the
// hand rewards, the thirteenth trick at six all, the trump choice and its race.
#include "modes/hokm/tests/online_hokm_rig.h"

#include "core/cards/Card.h"
#include "core/online/RoomProperty.h"
#include "modes/hokm/HokmData.h"

namespace hokmonline {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Both halves are needed: the app has to show the Lobby scene and its client has to be out of the
// room.
bool InLobby(Member& m) { return m.app->activeScene() == "Lobby" && !m.client().InRoom(); }
// Wraps the number as a byte, which is a different value type from the std::int32_t used for the
// hakem in a trump choice.
net::Value B(int v) { return net::Value(static_cast<std::uint8_t>(v)); }
std::uint8_t C_(Ranks r, Suits s) { return Card::GetValue(r, s); }

TEST_F(OnlineHokm, FourPlayersPlayAWholeGameThroughTheSameRecords) {
    FourPlayers(Options(0, 1, 2));
    ASSERT_TRUE(RunUntil([&] { return AllFinished({0, 1, 2, 3}); }));
    ExpectSameRecords({0, 1, 2, 3});
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(Errors(i), 0u) << "member " << i;
    int a = 0, b = 0;
    Do(0, [&] {
        a = Parts(0)->data->GetTotalScore(0, true);
        b = Parts(0)->data->GetTotalScore(1, true);
    });
    // Reading the totals from member 0 is enough, because the records were compared just before.
    EXPECT_EQ(std::max(a, b), 5);
    // The room is read through client 2, not the first master, so the properties must have reached
    // another member too.
    const net::Room* room = C(2).CurrentRoom();
    ASSERT_TRUE(room);
    EXPECT_TRUE(room->CustomProperties.Get(LobbyVar::Started).AsBool());
    EXPECT_EQ(room->CustomProperties.Get(PhotonVar::Progress).AsByte(), 100);
    // The game's own trophies are earned before the pending rewards are released.
    for (std::size_t i = 0; i < 4; ++i) {
        const auto& calls = M(i).gateway->calls;
        const auto release = std::find(calls.begin(), calls.end(), "release");
        ASSERT_NE(release, calls.end()) << "member " << i;
        // Searching for "trophy" at position 0 only makes this a prefix test, so the amount after
        // it does not matter. The search starts at the first release, so an earlier trophy is
        // allowed.
        EXPECT_EQ(std::find_if(release, calls.end(), [](const std::string& c) { return c.rfind("trophy", 0) == 0; }),
                  calls.end())
            << "member " << i;
    }
}

TEST_F(OnlineHokm, ABotSeatAndAPlayerWhoseTimeRunsOut) {
    AddMember(0);
    AddMember(1);
    // With false this member does not act by itself, so its turns run out. No member is added for
    // seat 3, which is why a bot sits there.
    AddMember(2, false);
    EnterRoom(Options(0, 1, 2));
    OpenTables();
    // The table is tested for null first, because it may not exist yet while the scene is opening.
    ASSERT_TRUE(RunUntil([&] { return Table(0) && Table(0)->gameState == GameState::SelectHokm; }));
    for (std::size_t i = 0; i < 3; ++i) EXPECT_TRUE(Table(i)->SeatOf(3)->IsBot) << "member " << i;
    // Only card clicks clear the away mark at a Hokm table: the player leaves after the hand.
    ASSERT_TRUE(RunUntil([&] { return InLobby(M(2)); }));
    ASSERT_TRUE(RunUntil([&] { return AllFinished({0, 1}); }));
    // Member 2 left before the end, so it is listed apart from the two who saw the whole game.
    ExpectSameRecords({0, 1}, {2});
    for (std::size_t i = 0; i < 2; ++i) EXPECT_EQ(Errors(i), 0u) << "member " << i;
}

TEST_F(OnlineHokm, AWatcherWhoJoinsLateTakesTheFreeSeat) {
    AddMember(0);
    AddMember(1);
    AddMember(2);
    EnterRoom(Options(0, 2, 2));
    OpenTables({0, 1, 2});
    // Waits until cards are being played, so that the fourth member really joins a hand in
    // progress.
    ASSERT_TRUE(RunUntil([&] { return ServerState(0) == GameState::TurnSelectingCard; }));
    AddMember(-1);
    // Set before the join and before the table opens, so that both already find the mark. The
    // member was added with -1 because it has no seat yet.
    Do(3, [&] { M(3).app->prefs().SetString(Keys::IsItReJoin, "true"); });
    Join(3);
    OpenTables({3});
    ASSERT_TRUE(RunUntil([&] { return Table(3) && Table(3)->ReadyToPlay; }));
    EXPECT_TRUE(Table(3)->AmISpectator);
    Do(3, [&] { Table(3)->ClickOnPosition(3); });
    ASSERT_TRUE(RunUntil([&] { return !Table(3)->AmISpectator; }));
    ASSERT_TRUE(RunUntil([&] { return AllFinished({0, 1, 2, 3}); }));
    ExpectSameRecords({0, 1, 2}, {3});
    // The latecomer missed the early records, but its last one has to equal that of a member who
    // was there from the start.
    EXPECT_EQ(ServerRecord(3), ServerRecord(0));
}

TEST_F(OnlineHokm, TheMasterDropsMidHandAndTheNewMasterFinishesTheGame) {
    FourPlayers(Options(0, 1, 2));
    ASSERT_TRUE(RunUntil([&] {
        Bytes pool;
        // The state is tested first because the same pool holds undealt cards before play. During
        // play, six cards are more than one trick of four, so the drop falls inside the hand.
        if (ServerState(0) != GameState::TurnSelectingCard) return false;
        Do(0, [&] { pool = Parts(0)->data->DrawPoolOfCards(true); });
        return pool.size() >= 6;
    }));
    // Reconnecting is refused before the drop; otherwise member 0 could return and the others
    // would not have to finish without it.
    service.RefuseReconnects(C(0), -1);
    service.Drop(C(0));
    ASSERT_TRUE(RunUntil([&] { return C(1).IsMasterClient(); }, 600));
    ASSERT_TRUE(RunUntil([&] { return AllFinished({1, 2, 3}); }));
    ExpectSameRecords({1, 2, 3}, {0});
}

TEST_F(OnlineHokm, APlayerDropsAndComesBack) {
    FourPlayers(Options(0, 1, 2));
    ASSERT_TRUE(RunUntil([&] { return ServerState(2) == GameState::TurnSelectingCard; }));
    service.Drop(C(2));
    // The loss has to be seen first. Without this wait the next condition could be met at once by
    // the state from before the drop.
    ASSERT_TRUE(RunUntil([&] { return !Table(2)->ReadyToPlay; }, 600));
    ASSERT_TRUE(RunUntil([&] { return C(2).InRoom() && Table(2)->ReadyToPlay; }));
    ASSERT_TRUE(RunUntil([&] { return AllFinished({0, 1, 2, 3}); }));
    ExpectSameRecords({0, 1, 3}, {2});
    EXPECT_EQ(ServerRecord(2), ServerRecord(0));
}

TEST_F(OnlineHokm, OnePlayerGivingUpWithTwoBotsEndsTheGameForBoth) {
    AddMember(0);
    AddMember(1);
    EnterRoom(Options(0, 3, 2));
    OpenTables();
    ASSERT_TRUE(RunUntil([&] { return ServerState(1) == GameState::TurnSelectingCard; }));
    Do(0, [&] { Table(0)->IGiveUp(); });
    ASSERT_TRUE(RunUntil([&] { return AllFinished({0, 1}); }));
    // Giving up ends the game early for both members, not just for the one who left, and the state
    // differs from that of a game played out.
    for (std::size_t i = 0; i < 2; ++i) EXPECT_EQ(Table(i)->gameState, GameState::PrematureFinished);
    ExpectSameRecords({0, 1}, {}, 3);
    const auto& quitter = M(0).gateway->calls;
    const auto& stayer = M(1).gateway->calls;
    // The two sides are treated differently: the gateway of the one who gives up gets a reset,
    // that of the one who stays a release.
    EXPECT_NE(std::find(quitter.begin(), quitter.end(), "reset"), quitter.end());
    EXPECT_NE(std::find(stayer.begin(), stayer.end(), "release"), stayer.end());
}

TEST(OnlineHokmRules, HandPointsAndProgress) {
    struct Points {
        int loserTricks;
        bool hakemLost;
        int points;
    };
    // The hakem matters only when the losers took no trick: with 3 or 1 tricks the hand is worth 1
    // point either way, with none it is worth 2, or 3 if the hakem lost.
    for (const Points& p : {Points{3, true, 1}, Points{1, false, 1}, Points{0, false, 2}, Points{0, true, 3}})
        EXPECT_EQ(Hokm::MultiplayerGame::HandPoints(p.loserTricks, p.hakemLost), p.points)
            << p.loserTricks << " " << p.hakemLost;
    struct Prog {
        int a, b, end, expected;
    };
    // The leading score as a percentage of the end score, rounded down and capped: 2 of 7 gives
    // 28, while 9 of 7 would be 128 and gives 100.
    for (const Prog& p : {Prog{2, 1, 7, 28}, Prog{10, 3, 10, 100}, Prog{9, 0, 7, 100}, Prog{0, 0, 3, 0}})
        EXPECT_EQ(Hokm::MultiplayerGame::Progress(p.a, p.b, p.end), p.expected);
}

// ---------------------------------------------------------------- crafted hands

class OnlineHokmCrafted : public OnlineHokm {
protected:
    // Four members who act only when their 40 s turns run out, at the hakem's trump choice.
    void FourWaiting() {
        for (int s = 0; s < 4; ++s) AddMember(s, false);
        EnterRoom(Options(0, 2, 0));
        OpenTables();
        ASSERT_TRUE(Settle(GameState::SelectHokm, 20000));
        // Switched off once the trump choice is reached, so that the tests advance the cluster in
        // small counted steps of their own.
        cluster.fastForward = false;
    }
    int Hakem() {
        int h = 0;
        Do(0, [&] { h = Parts(0)->data->GetCurrentLeader(true); });
        return h;
    }
    std::vector<GameState> StatesSince(std::size_t i, std::size_t from) {
        std::vector<GameState> out;
        for (std::size_t k = from; k < M(i).records.size(); ++k) {
            Hokm::ProtectedData d;
            // A record that cannot be deserialized is left out, so the result can be shorter than
            // the range of records. A start at the end of the list gives an empty result.
            if (d.Deserialize(M(i).records[k])) out.push_back(d.GetGameState());
        }
        return out;
    }
};

TEST_F(OnlineHokmCrafted, AtSixAllTheThirteenthTrickPlaysItself) {
    FourWaiting();
    using R = Ranks;
    using S = Suits;
    // The position is written into the master's data and then broadcast, so that the other members
    // take it over as a normal record.
    Do(0, [&] {
        auto* p = Parts(0);
        AbstractData& d = *p->data->Data;
        // Twelfth trick led by seat 0 in Clubs; seat 3 still to play. Seats 0 and 2 hold six
        // tricks, seats 1 and 3 five.
        d.player1Cards = {C_(R::Five, S::Diamonds)};
        d.player2Cards = {C_(R::Six, S::Diamonds)};
        d.player3Cards = {C_(R::Seven, S::Diamonds)};
        d.player4Cards = {C_(R::Four, S::Clubs), C_(R::King, S::Hearts)};
        d.player1PlayedCard = C_(R::Two, S::Clubs);
        d.player2PlayedCard = C_(R::Ace, S::Clubs);
        d.player3PlayedCard = C_(R::Three, S::Clubs);
        d.player4PlayedCard = 255;
        d.poolOfCards = {d.player1PlayedCard, d.player2PlayedCard, d.player3PlayedCard};
        // The numbers fit a real hand: eleven finished tricks are 44 cards, three lie on the table
        // and five are in hands, 52 in all.
        d.Team1Score = 6;
        d.Team2Score = 5;
        d.CurrentSuit = static_cast<std::uint8_t>(S::Clubs);
        d.CurrentTrump = static_cast<std::uint8_t>(S::Spades);
        d.CurrentGameMode = static_cast<std::uint8_t>(GameMode::Normal);
        d.CurrentTurnPlayerId = 3;
        d.CurrentGameState = static_cast<std::uint8_t>(GameState::TurnSelectingCard);
        p->game->BroadCastModifiedData();
    });
    cluster.Step(10);
    // Taken after the crafted position has spread, so that its own record is not counted among the
    // states that follow.
    const std::size_t from = M(1).records.size();
    // Seat 3 follows suit; the Ace takes the trick for seats 1 and 3: six all, one card each.
    Send(3, "OnCardReceived", {net::Value(C_(Ranks::Four, Suits::Clubs)), B(3), net::Value(true)});
    cluster.Step(3);
    using G = GameState;
    // Five confirmed cards are seat 3's Four and the four of the last trick. No TurnSelectingCard
    // stands between them, so nobody is asked to choose a card he has no choice about.
    const std::vector<G> expected{G::TurnConfirmedSelectedCard, G::TurnConfirmedSelectedCard,
                                  G::TurnConfirmedSelectedCard, G::TurnConfirmedSelectedCard,
                                  G::TurnConfirmedSelectedCard, G::SkipTheRest};
    for (std::size_t i = 0; i < 4; ++i) {
        // Member 1 is compared from the marked position, which also rules out extra records. For
        // the others only the last six are compared.
        const auto states = StatesSince(i, i == 1 ? from : M(i).records.size() - expected.size());
        EXPECT_EQ(states, expected) << "member " << i;
        // Seat 1 leads the Six of Diamonds after its Ace; seat 2's Seven beats it and seat 0's
        // Five, and seat 3's King of Hearts is neither the suit led nor trump.
        Do(i, [&] {
            auto* d = Parts(i)->data.get();
            // The Seven of Diamonds wins the thirteenth: seven to six for seats 0 and 2.
            EXPECT_EQ(d->GetScore(0, true), 7) << "member " << i;
            EXPECT_EQ(d->GetScore(1, true), 6) << "member " << i;
            EXPECT_EQ(d->GetGameState(true), GameState::SkipTheRest);
        });
    }
    CommonRecord();
}

TEST_F(OnlineHokmCrafted, OnlyTheHakemsFirstValidChoiceCounts) {
    FourWaiting();
    const int hakem = Hakem();
    const Bytes hand = Hand(0, hakem);
    ASSERT_EQ(hand.size(), 5u);
    // Each suit once, in the order of the hand. The front and back are different suits whenever
    // the hand has at least two.
    std::vector<Suits> held;
    for (std::uint8_t c : hand)
        if (std::find(held.begin(), held.end(), Card::GetSuit(c)) == held.end()) held.push_back(Card::GetSuit(c));
    // Stays NoSuits when the five cards cover all four suits, and then the choice of a suit not
    // held is not sent.
    Suits missing = Suits::NoSuits;
    for (Suits s : {Suits::Spades, Suits::Diamonds, Suits::Clubs, Suits::Hearts})
        if (std::find(held.begin(), held.end(), s) == held.end()) missing = s;
    // The hakem's seat is put in the message whoever sends it, so another member's choice can be
    // told apart only by its sender.
    auto choice = [&](int mode, Suits suit) {
        return std::vector<net::Value>{B(mode), B(int(suit)), net::Value(std::int32_t(hakem))};
    };
    // The record before the refused choices. An equal one afterwards shows that none of them
    // changed the table.
    const Bytes before = CommonRecord();
    // Refused alike by everyone: another member's choice, an unknown mode, a no-trump mode at a
    // table without it, and a suit the hakem does not hold.
    const std::size_t other = hakem == 1 ? 2 : 1;  // neither the hakem nor the master
    Send(other, "OnGameModeReceived", choice(0, held.front()));
    Send(hakem, "OnGameModeReceived", choice(9, held.front()));
    Send(hakem, "OnGameModeReceived", choice(int(GameMode::Naras), Suits::NoSuits));
    if (missing != Suits::NoSuits) Send(hakem, "OnGameModeReceived", choice(0, missing));
    cluster.Step(20);
    EXPECT_EQ(CommonRecord(), before);

    // The hakem's click and the master's time-out choice in the same frame: the first one counts.
    const Suits first = held.front(), second = held.back();
    // No step is run between the two sends, so both are under way before either is handled. The
    // first one moves the game out of SelectHokm, and the second then finds no choice open.
    Send(hakem, "OnGameModeReceived", choice(0, first));
    Send(0, "OnGameModeReceived", choice(0, second));
    cluster.Step(20);
    for (std::size_t i = 0; i < 4; ++i)
        Do(i, [&] {
            auto* d = Parts(i)->data.get();
            EXPECT_EQ(d->GetCurrentTrump(true), first) << "member " << i;
            EXPECT_NE(d->GetGameState(true), GameState::SelectHokm) << "member " << i;
        });
    // Called for the comparison between the members; the record it returns is not needed here.
    CommonRecord();
}

}  // namespace
}  // namespace hokmonline
