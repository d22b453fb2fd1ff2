// The table calls of the online Shelem table: what every member accepts and what every member
// ignores alike, the checks on discards and on the mode choice, and the race between a player's
// card and the master's time-out card.
#include "modes/shelem/tests/online_shelem_rig.h"

#include "core/cards/Card.h"
#include "core/presentation/TranslateKey.h"
#include "core/util/Utils.h"
#include "core/widgets/SummeryEntry.h"
#include "modes/shelem/ShelemData.h"
#include "platform/ui/kit/NotificationDialog.h"

namespace shelemonline {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The type is part of a call's form: cards, seats and bids travel as single bytes, while the mode
// call carries its seat as a 32-bit integer. Values must fit in 0 to 255, or the cast drops the
// high bits.
net::Value B(int v) { return net::Value(static_cast<std::uint8_t>(v)); }

// A call sent by one member and what it should do.
struct CallCase {
    std::string what;
    std::size_t sender;
    std::string name;
    // A function and not a ready list, so the arguments are built when the case is sent.
    // ForgedRecord, for one, has to start from the state the table has at that moment.
    std::function<std::vector<net::Value>()> args;
    net::RpcTarget target = net::RpcTarget::AllViaServer;
};

class OnlineShelemCalls : public OnlineShelem {
protected:
    static constexpr int kLeader = 1;  // member 1 holds the contract

    // A contract for seat 1, who holds no Heart, waiting for its discards.
    void ToDiscards() {
        FourWaitingPlayers();
        Do(0, [&] {
            auto* d = Parts(0)->data.get();
            // Seat 1 gives its Hearts to seat 3 for cards of other suits, so a Normal Hearts
            // choice is one it cannot make.
            auto& mine = *d->PlayerCards(kLeader, true);
            auto& theirs = *d->PlayerCards(3, true);
            // `c` and `o` are references into the two hands, so each swap works in place: the
            // hands keep their sizes and no card is lost or doubled. The break matters, as going
            // on would swap the same slot again.
            for (auto& c : mine) {
                if (Card::GetSuit(c) != Suits::Hearts) continue;
                for (auto& o : theirs)
                    if (Card::GetSuit(o) != Suits::Hearts) {
                        std::swap(c, o);
                        break;
                    }
            }
            // The widow goes to the contract holder, so a Heart left in it would come back into
            // seat 1's hand and make the Hearts choice possible.
            auto& widow = d->DrawPoolOfCards(true);
            for (auto& c : widow) {
                if (Card::GetSuit(c) != Suits::Hearts) continue;
                for (auto& o : theirs)
                    if (Card::GetSuit(o) != Suits::Hearts) {
                        std::swap(c, o);
                        break;
                    }
            }
        });
        CraftContract(kLeader, 120);
        ASSERT_TRUE(Settle(GameState::WaitForLeader));
        // From here on no turn may run out while the test looks.
        cluster.fastForward = false;
    }
    // The first four cards of the hand as member 0 holds it. Call this while the leader still has
    // the widow; after the discards the same four positions hold other cards.
    Bytes ValidDiscards() {
        const Bytes hand = Hand(0, kLeader);
        return Bytes(hand.begin(), hand.begin() + 4);
    }
    void ToModeChoice() {
        ToDiscards();
        // The discards must be accepted before a mode can be chosen, so the helpers build on each
        // other: discards, mode choice, card play.
        Send(kLeader, "OnCardsDiscarded", {net::Value(ValidDiscards())});
        ASSERT_TRUE(Settle(GameState::SelectGameMode));
    }
    // Seat 1 leads the first trick of a Normal game with Spades as trump.
    void ToCardPlay() {
        ToModeChoice();
        Send(kLeader, "OnGameModeReceived",
             {B(int(GameMode::Normal)), B(int(Suits::Spades)), net::Value(std::int32_t(kLeader))});
        ASSERT_TRUE(Settle(GameState::TurnSelectingCard));
    }
    // Each call is ignored by every member alike: the records stay as they were.
    void ExpectIgnored(const std::vector<CallCase>& cases) {
        for (const auto& c : cases) {
            const Bytes before = CommonRecord();
            Send(c.sender, c.name, c.args(), c.target);
            // An ignored call leaves nothing to wait for, so the test gives it a fixed 20 steps to
            // arrive and do harm before the records are compared.
            cluster.Step(20);
            EXPECT_EQ(CommonRecord(), before) << c.what;
        }
    }
    // Member i's server record with 40 more points for seat 2: a sound record that every member
    // would take from the master, so only the sender check keeps it out. Member i's own record
    // stays as it was.
    Bytes ForgedRecord(std::size_t i) {
        Bytes forged;
        Do(i, [&] {
            auto* d = Parts(i)->data.get();
            // Kept by value because AddToScore changes the live data. Applying these bytes again
            // at the end undoes the 40 points, so the forging member's own state does not differ
            // from the others when the records are compared later.
            const Bytes kept = *d->GetSerializedData();
            d->AddToScore(2, 40);
            forged = *d->GetSerializedData();
            d->ApplyData(kept, true);
        });
        // Guards the test itself: if the forged bytes equalled the current record, ignoring and
        // accepting them would look the same.
        EXPECT_NE(forged, ServerRecord(i));
        return forged;
    }
    int SummaryRows(std::size_t i) {
        int n = 0;
        Do(i, [&] {
            auto* content = Parts(i)->game->SummeryEntryContent.get();
            n = content ? content->transform().childCount() : 0;
        });
        return n;
    }
};

TEST_F(OnlineShelemCalls, BadDiscardsAreIgnoredEverywhereAndGoodOnesReachTheModeChoice) {
    ToDiscards();
    const Bytes good = ValidDiscards();
    // Each bad list differs from the good one in a single way: `notHeld` has a card of seat 2 in
    // first place, and `twice` repeats its first card, so it still has four entries but only three
    // different cards.
    Bytes notHeld = good;
    notHeld[0] = Hand(0, 2)[0];
    Bytes twice = good;
    twice[1] = twice[0];
    ExpectIgnored({
        {"three cards", kLeader, "OnCardsDiscarded", [&] { return std::vector<net::Value>{Bytes(good.begin(), good.begin() + 3)}; }},
        {"a card of another hand", kLeader, "OnCardsDiscarded", [&] { return std::vector<net::Value>{notHeld}; }},
        {"one card twice", kLeader, "OnCardsDiscarded", [&] { return std::vector<net::Value>{twice}; }},
        {"sent by another player", 2, "OnCardsDiscarded", [&] { return std::vector<net::Value>{good}; }},
        {"a bid outside the bidding", kLeader, "OnBidReceived", [] { return std::vector<net::Value>{B(150), B(kLeader), net::Value(true)}; }},
        {"a mode before the discards", kLeader, "OnGameModeReceived", [] { return std::vector<net::Value>{B(0), B(0), net::Value(std::int32_t(kLeader))}; }},
    });
    // The refusals must leave the table waiting, so that the good discards sent next are still
    // taken from the same leader.
    EXPECT_EQ(ServerState(0), GameState::WaitForLeader);

    Send(kLeader, "OnCardsDiscarded", {net::Value(good)});
    ASSERT_TRUE(Settle(GameState::SelectGameMode));
    const Bytes hand = Hand(0, kLeader);
    // The leader held 12 cards plus the widow's four; 16 less the four discards is 12 again.
    EXPECT_EQ(hand.size(), 12u);
    for (std::uint8_t c : good) EXPECT_EQ(std::count(hand.begin(), hand.end(), c), 0);
    CommonRecord();
}

TEST_F(OnlineShelemCalls, ModeChoicesOutsideTheGameAreIgnoredEverywhere) {
    ToModeChoice();
    // Returns a function that holds copies of its arguments, as CallCase expects. A direct send
    // therefore needs a second pair of parentheses to get the list itself.
    auto mode = [](int m, int t, int seat = kLeader) {
        return [=] { return std::vector<net::Value>{B(m), B(t), net::Value(std::int32_t(seat))}; };
    };
    // The Hearts row relies on ToDiscards having cleared that suit from seat 1. In the last row
    // member 3 names its own seat, so sender and seat agree and the refusal must come from seat 3
    // not holding the contract.
    ExpectIgnored({
        {"no such mode", kLeader, "OnGameModeReceived", mode(7, 0)},
        {"Normal without a suit", kLeader, "OnGameModeReceived", mode(int(GameMode::Normal), int(Suits::NoSuits))},
        {"Normal with a suit the holder lacks", kLeader, "OnGameModeReceived", mode(int(GameMode::Normal), int(Suits::Hearts))},
        {"Naras at a table without it", kLeader, "OnGameModeReceived", mode(int(GameMode::Naras), int(Suits::NoSuits))},
        {"sent by another player", 3, "OnGameModeReceived", mode(int(GameMode::Normal), int(Suits::Spades), 3)},
    });
    EXPECT_EQ(ServerState(0), GameState::SelectGameMode);

    Send(kLeader, "OnGameModeReceived", mode(int(GameMode::Saras), int(Suits::NoSuits))());
    ASSERT_TRUE(Settle(GameState::TurnSelectingCard));
    // Looked up on member 2, which neither sent the choice nor is the master, so the mode must
    // have come over the network.
    Do(2, [&] { EXPECT_EQ(Parts(2)->data->GetGameMode(true), GameMode::Saras); });
    CommonRecord();
}

TEST_F(OnlineShelemCalls, CardCallsThatDoNotFitAreIgnoredEverywhere) {
    ToCardPlay();
    // Once the discards are made, the draw pool holds those four cards. They serve below as cards
    // that are out of play and as a list of discards sent too late.
    const Bytes discards = [&] {
        Bytes pool;
        Do(0, [&] { pool = Parts(0)->data->DrawPoolOfCards(true); });
        return pool;
    }();
    ASSERT_EQ(discards.size(), 4u);
    const std::uint8_t lead = Hand(0, kLeader)[0];
    const std::uint8_t seat2Card = Hand(0, 2)[0];
    auto card = [](std::uint8_t c, int seat) {
        return [=] { return std::vector<net::Value>{net::Value(c), B(seat), net::Value(true)}; };
    };
    // The rows separate the checks: member 2 plays a card it holds but out of turn, while member 3
    // names the right seat and a card that seat holds but is not its player. The wrong-types row
    // carries the right card as a 32-bit integer and text for the seat.
    ExpectIgnored({
        {"a seat not on turn", 2, "OnCardReceived", card(seat2Card, 2)},
        {"a card already out (discarded)", kLeader, "OnCardReceived", card(discards[0], kLeader)},
        {"a member playing another's seat", 3, "OnCardReceived", card(lead, kLeader)},
        {"a bid in card play", kLeader, "OnBidReceived", [] { return std::vector<net::Value>{B(90), B(kLeader), net::Value(true)}; }},
        {"discards in card play", kLeader, "OnCardsDiscarded", [&] { return std::vector<net::Value>{discards}; }},
        {"a record from a member that is not the master", 2, "BroadCastGameData", [&] { return std::vector<net::Value>{ForgedRecord(2)}; }, net::RpcTarget::All},
        {"wrong argument types", kLeader, "OnCardReceived", [&] { return std::vector<net::Value>{net::Value(std::int32_t(lead)), net::Value(std::string("x")), net::Value(true)}; }},
    });
    // A summary row only comes from the master.
    Send(2, "CreateSummeryRPC", {B(1), B(120), net::Value(std::int16_t(10)), net::Value(std::int16_t(0)),
                                 net::Value(std::int16_t(10)), net::Value(std::int16_t(0))},
         net::RpcTarget::All);
    cluster.Step(10);
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(SummaryRows(i), 0) << "member " << i;

    // The same card and seat that were refused from member 3 now come from member 1 and are
    // played, which shows that the sender made the difference.
    Send(kLeader, "OnCardReceived", card(lead, kLeader)());
    cluster.Step(20);
    for (std::size_t i = 0; i < 4; ++i)
        Do(i, [&] { EXPECT_EQ(Parts(i)->data->GetPlayedCard(kLeader, true), lead) << "member " << i; });
    CommonRecord();
}

// Who sends first in the same frame: the seat's player or the master playing for it.
class OnlineShelemRace : public OnlineShelemCalls, public ::testing::WithParamInterface<bool> {};

TEST_P(OnlineShelemRace, TheFirstCardRelayedIsPlayedAndTheOtherIgnoredEverywhere) {
    const bool playerFirst = GetParam();
    ToCardPlay();
    const Bytes hand = Hand(0, kLeader);
    // Spades lead the first trick of a Normal Spades game.
    std::vector<std::uint8_t> spades;
    for (std::uint8_t c : hand)
        if (Card::GetSuit(c) == Suits::Spades && !Card::IsJoker(c)) spades.push_back(c);
    ASSERT_GE(spades.size(), 1u);
    // First and last Spade of the hand, so the two calls differ whenever seat 1 holds at least
    // two. With a single Spade both are the same card, and the check on the losing card further
    // down is skipped.
    const std::uint8_t players = spades.front(), masters = spades.back();
    auto send = [&](std::size_t from, std::uint8_t c, bool reset) {
        Send(from, "OnCardReceived", {net::Value(c), B(kLeader), net::Value(reset)});
    };
    // The cluster does not step between the two sends, so their order alone decides. The flag
    // differs as well: true from the player, false from the master playing for it.
    if (playerFirst) {
        send(kLeader, players, true);
        send(0, masters, false);
    } else {
        send(0, masters, false);
        send(kLeader, players, true);
    }
    cluster.Step(20);
    const std::uint8_t expected = playerFirst ? players : masters;
    for (std::size_t i = 0; i < 4; ++i)
        Do(i, [&] { EXPECT_EQ(Parts(i)->data->GetPlayedCard(kLeader, true), expected) << "member " << i; });
    for (std::size_t i = 0; i < 4; ++i) {
        const Bytes left = Hand(i, kLeader);
        EXPECT_EQ(std::count(left.begin(), left.end(), expected), 0) << "member " << i;
        // The card that lost the race must still be in the hand exactly once; removing it too
        // would leave the seat a card short for the rest of the round.
        if (players != masters) {
            EXPECT_EQ(std::count(left.begin(), left.end(), playerFirst ? masters : players), 1);
        }
    }
    CommonRecord();
}

INSTANTIATE_TEST_SUITE_P(Order, OnlineShelemRace, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "PlayerFirst" : "MasterFirst"; });

TEST_F(OnlineShelemCalls, TheSeatsTimeAllowanceFollowsTheResetFlag) {
    ToCardPlay();
    const std::uint8_t lead = Hand(0, kLeader)[0];
    // The flag is false although the player itself sends the card, so the reduction of 0.4 is seen
    // to follow the flag and not the sender.
    Send(kLeader, "OnCardReceived", {net::Value(lead), B(kLeader), net::Value(false)});
    cluster.Step(20);
    for (std::size_t i = 0; i < 4; ++i)
        Do(i, [&] { EXPECT_FLOAT_EQ(Parts(i)->timer->AfkReduction[kLeader], 0.4f) << "member " << i; });
}

}  // namespace
}  // namespace shelemonline

namespace shelemonline {
namespace {

class OnlineShelemBidding : public OnlineShelem {
protected:
    void SetUp() override {
        // The four players wait, so bids come from the test alone, and without fast-forward no
        // turn should time out between them.
        FourWaitingPlayers();
        cluster.fastForward = false;
    }
    int Dealer(std::size_t i) {
        int d = -1;
        Do(i, [&] { d = Parts(i)->data->GetCurrentDealer(true); });
        return d;
    }
    int Turn(std::size_t i) {
        int t = -1;
        Do(i, [&] { t = Parts(i)->data->GetCurrentTurnPlayer(true); });
        return t;
    }
    // `from` is the number of records member i had before an action, so the result lists the
    // states that followed it, in order. Records that do not deserialize are left out and take no
    // position.
    std::vector<GameState> StatesSince(std::size_t i, std::size_t from) {
        std::vector<GameState> out;
        for (std::size_t k = from; k < M(i).records.size(); ++k) {
            Shelem::ProtectedData d;
            if (d.Deserialize(M(i).records[k])) out.push_back(d.GetGameState());
        }
        return out;
    }
    // The member's index doubles as its seat, which holds because member i sits on seat i here.
    void Bid(std::size_t member, int value) {
        Send(member, "OnBidReceived", {B(value), B(static_cast<int>(member)), net::Value(true)});
        cluster.Step(5);
    }
};

TEST_F(OnlineShelemBidding, TheFirstBidderMovesOneSeatPerDealRedealsIncluded) {
    // The first deal: seat 0 dealt, seat 1 bids first.
    EXPECT_EQ(Dealer(0), 1);
    EXPECT_EQ(Turn(0), 1);
    Bid(1, 90);
    Bid(2, 90);
    // Counted before the third pass, so that the first two states after it are exactly what this
    // pass set off: the placed bid, then the new round.
    const std::size_t from = M(2).records.size();
    Bid(3, 90);
    // Three passes without a bid: the round is dealt again, the dealer one seat on.
    EXPECT_EQ(StatesSince(2, from).front(), GameState::TurnPlacingBid);
    EXPECT_EQ(StatesSince(2, from).at(1), GameState::RoundStarted);
    ASSERT_TRUE(Settle(GameState::TurnSelectingBid, 3000));
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(Dealer(i), 2) << "member " << i;
        EXPECT_EQ(Turn(i), 2) << "member " << i;
        EXPECT_TRUE(Parts(i)->messageDialog->isOn()) << "member " << i;
        Do(i, [&] {
            EXPECT_EQ(Parts(i)->messageDialog->descriptionText, Table(i)->Translate(TranslateKey::ThreePasses));
        });
    }
    CommonRecord();
}

TEST_F(OnlineShelemBidding, ASuperShelemBidMakesTheOthersPassAndTakesTheWidow) {
    const std::size_t from = M(3).records.size();
    Bid(1, 170);
    // One bid leads straight to the widow: no further TurnPlacingBid record appears, although the
    // count of passes checked below is three.
    EXPECT_EQ(StatesSince(3, from), (std::vector<GameState>{GameState::TurnPlacingBid, GameState::AddWidowCards}));
    ASSERT_TRUE(Settle(GameState::WaitForLeader, 3000));
    for (std::size_t i = 0; i < 4; ++i) {
        Do(i, [&] {
            auto* d = Parts(i)->data.get();
            EXPECT_EQ(d->GetCurrentLeader(true), 1) << "member " << i;
            EXPECT_EQ(d->GetNumberOfPasses(true), 3) << "member " << i;
        });
        // Twelve dealt cards and the four of the widow, before any discard.
        EXPECT_EQ(Hand(i, 1).size(), 16u) << "member " << i;
    }
    CommonRecord();
}

TEST_F(OnlineShelemBidding, ABidOutsideTheTableCountsAsAPassEverywhere) {
    // Unlike a bid sent outside the bidding, which changes nothing, a wrong value from the seat on
    // turn is used up as a pass: the turn moves on to seat 2.
    Bid(1, 123);  // not a step of 5
    for (std::size_t i = 0; i < 4; ++i)
        Do(i, [&] { EXPECT_TRUE(Utils::IsItPassBid(Parts(i)->data->GetBid(1, true))) << "member " << i; });
    EXPECT_EQ(Turn(0), 2);
    CommonRecord();
}

TEST_F(OnlineShelemBidding, OnlyTheMasterMayKickAndOnlyTheOneNamed) {
    Send(2, "KickPlayerRPC", {net::Value(std::string("ID1"))}, net::RpcTarget::All);
    cluster.Step(5);
    EXPECT_FALSE(Parts(1)->errorDialog->isOn());
    // The mark is set so that its removal can be seen: a kicked player must not keep the Leaver
    // key as if it had left by itself.
    Do(1, [&] { M(1).app->prefs().SetString(Keys::Leaver, "1"); });
    Send(0, "KickPlayerRPC", {net::Value(std::string("ID1"))}, net::RpcTarget::All);
    cluster.Step(5);
    EXPECT_TRUE(Parts(1)->errorDialog->isOn());
    EXPECT_FALSE(Parts(2)->errorDialog->isOn());
    Do(1, [&] { EXPECT_FALSE(M(1).app->prefs().HasKey(Keys::Leaver)); });
    // The dialog is up after a few steps, but the move to the lobby comes later, so the cluster
    // runs on for 2.5 seconds before the scene is checked.
    cluster.RunFor(2.5);
    EXPECT_EQ(M(1).app->activeScene(), "Lobby");
}

}  // namespace
}  // namespace shelemonline
