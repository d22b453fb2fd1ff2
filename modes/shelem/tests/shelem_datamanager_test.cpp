/*
 * Checks the table logic that ShelemDataManager puts on top of the Shelem record: which record a
 * call reaches, how the contract holder takes the widow and discards, which cards may be played,
 * and when the turn seat can be given the remaining tricks. The tests build a manager through
 * Make, write bids or hands into its record, then ask the manager. The flag that ends many calls
 * picks the record: true reads ShelemData, false reads ShelemDataClient, and at a solo table both
 * are one object.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/cards/Card.h"
#include "testing/DataTestSupport.h"
#include "modes/shelem/ShelemDataManager.h"
#include "platform/engine/Engine.h"

namespace {

using Cards = AbstractData::Cards;

class ShelemDataManagerTest : public ::testing::Test {
protected:
    void SetUp() override { Make(54, true); }
    // Points dm at a new manager on an object of its own, so bids, hands and seats from an earlier
    // call don't carry over. A test may call it again to change the deck or to split the records.
    void Make(int cards, bool solo) {
        dm = engine::GameObject::Create("data")->AddComponent<ShelemDataManager>();
        dm->initialize(cards, solo);
    }
    // Seat `leader` holds the contract: the other three have passed.
    void ContractTo(int leader) {
        // The holder is never set directly: it is the one seat left once three have passed. The
        // loop moves the turn seat and leaves it on seat 3, or on seat 2 when the leader is 3, so
        // a caller that needs another turn seat sets it afterwards.
        for (int seat = 0; seat < 4; ++seat) {
            if (seat == leader) continue;
            dm->SetCurrentTurnPlayer(seat);
            dm->PassPlayer();
        }
    }

    // Declaration order matters here: scope and log are built from app, so app comes first and is
    // destroyed after them.
    engine::App app{{.echoLog = false}};
    engine::App::Scope scope{app};
    LogProbe log{app};
    ShelemDataManager* dm = nullptr;
};

TEST_F(ShelemDataManagerTest, InitializeMakesOneOrTwoRecords) {
    EXPECT_EQ(dm->TOTAL_NUMBER_OF_CARDS, 54);
    EXPECT_EQ(dm->ShelemData, dm->ShelemDataClient);
    EXPECT_EQ(dm->Data, dm->ShelemData);
    EXPECT_EQ(dm->ClientData, dm->ShelemDataClient);
    Make(52, false);
    EXPECT_NE(dm->ShelemData, dm->ShelemDataClient);
    EXPECT_EQ(dm->Data, dm->ShelemData);
    EXPECT_EQ(dm->ClientData, dm->ShelemDataClient);
}

TEST_F(ShelemDataManagerTest, BidsRouteToTheChosenRecord) {
    dm->SetCurrentTurnPlayer(1);
    dm->PlaceBid(125);
    EXPECT_EQ(dm->GetBid(FakeSeat{1}, false), 125) << "one record at a single-player table";
    EXPECT_EQ(dm->GetBid(static_cast<const FakeSeat*>(nullptr), true), 125) << "no seat: the turn seat's";
    dm->PassPlayer();
    // A pass keeps a fifth of the bid, 125 / 5 = 25, and the highest bid falls back to 95, the
    // value of a seat that has not bid.
    EXPECT_EQ(dm->GetBid(1, true), 25);
    EXPECT_EQ(dm->GetNumberOfPasses(true), 1);
    EXPECT_EQ(dm->GetHighestBid(true), 95);

    Make(52, false);
    // The passes of seats 0, 1 and 2 go to ShelemData alone: its holder is seat 3, while the
    // client record still counts no pass and answers 4, no holder.
    ContractTo(3);
    EXPECT_EQ(dm->GetCurrentLeader(true), 3);
    EXPECT_EQ(dm->GetCurrentLeader(false), 4);
    EXPECT_EQ(dm->GetNumberOfPasses(false), 0);
    dm->RotateDealer();
    EXPECT_EQ(dm->GetCurrentDealer(true), 1);
    EXPECT_EQ(dm->GetCurrentTurnPlayer(true), 1);
    EXPECT_EQ(dm->GetCurrentDealer(false), 0);
    dm->ShowBackendLog(true);  // release builds write no dump
    EXPECT_EQ(log.Errors(), 0);
}

TEST_F(ShelemDataManagerTest, DiscardLeavesTwelveAndPoolsTheDiscards) {
    Make(52, true);
    ContractTo(0);
    dm->ShelemData->player1Cards = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    // The pool must hold the widow before it is handed over, because the four cards are taken from
    // there: 12 + 4 = 16. Of the discards, 1 and 5 come from the dealt hand and 30 and 50 from the
    // widow, so 20 and 40 stay and twelve cards remain.
    dm->SetPoolOfCards({20, 30, 40, 50});
    dm->AddWidowCardsValuesToPlayer(0, 4);
    EXPECT_EQ(dm->PlayerCards(0, true)->size(), 16u);
    dm->RemoveCardsFromLeader({1, 30, 5, 50});
    EXPECT_EQ(*dm->PlayerCards(0, true), (Cards{0, 2, 3, 4, 6, 7, 8, 9, 10, 11, 20, 40}));
    EXPECT_EQ(dm->DrawPoolOfCards(true), (Cards{1, 30, 5, 50}));
    EXPECT_TRUE(dm->IsItFirstCard(FakeSeat{0}));
}

TEST_F(ShelemDataManagerTest, LegalCards) {
    // A card's suit is its value modulo 4 (0 Spades, 2 Clubs, 3 Hearts) and its rank the value
    // divided by 4, counted from the Two: 10 is 4 * 2 + 2, the Four of Clubs. 52 and 53 are the
    // black and red jokers. This hand is a full twelve, as at a first lead, and has the Hearts 3
    // and 7 to lead.
    const Cards twelveWithHearts = {0, 4, 8, 12, 16, 1, 5, 9, 3, 7, 48, 53};
    struct Case {
        const char* name;
        GameMode mode;
        Suits trump, led;
        int leader;  // contract holder; the turn seat is 0
        Cards hand;
        std::uint8_t card;
        bool legal;
        const char* warning;
    };
    // The first-lead rules bind the contract holder in Normal mode: card 48 from the same hand is
    // refused for leader 0 but allowed for leader 2 or in Saras. Once a suit is led, a joker
    // counts as trump, so {0, 52} with Hearts led must give the 52.
    const std::vector<Case> cases = {
        {"first lead: red joker", GameMode::Normal, Suits::Hearts, Suits::NoSuits, 0, twelveWithHearts, 53, false,
         "Can't play joker in first trick"},
        {"first lead: a Heart", GameMode::Normal, Suits::Hearts, Suits::NoSuits, 0, twelveWithHearts, 7, true, nullptr},
        {"first lead: Ace of Spades", GameMode::Normal, Suits::Hearts, Suits::NoSuits, 0, twelveWithHearts, 48, false,
         "Should play trump card in first trick"},
        {"not the contract holder", GameMode::Normal, Suits::Hearts, Suits::NoSuits, 2, twelveWithHearts, 48, true,
         nullptr},
        {"Saras first lead: anything", GameMode::Saras, Suits::NoSuits, Suits::NoSuits, 0, twelveWithHearts, 48, true,
         nullptr},
        {"no Club: the joker may go", GameMode::Normal, Suits::Hearts, Suits::Clubs, 2, {0, 3, 52}, 52, true, nullptr},
        {"a Club held: the joker may not", GameMode::Normal, Suits::Hearts, Suits::Clubs, 2, {0, 6, 52}, 52, false,
         "Played an invalid suit Clubs Hearts"},
        {"a Club held: an off suit may not", GameMode::Normal, Suits::Hearts, Suits::Clubs, 2, {0, 6, 52}, 0, false,
         "Played an invalid suit Clubs Spades"},
        {"following suit", GameMode::Normal, Suits::Hearts, Suits::Clubs, 2, {0, 6, 52}, 6, true, nullptr},
        {"trump led, only the black joker", GameMode::Normal, Suits::Hearts, Suits::Hearts, 2, {0, 52}, 52, true,
         nullptr},
        {"trump led, joker held: a Spade may not", GameMode::Normal, Suits::Hearts, Suits::Hearts, 2, {0, 52}, 0,
         false, "Played an invalid suit Hearts Spades"},
        {"card not in hand", GameMode::Normal, Suits::Hearts, Suits::Clubs, 2, {0, 6}, 10, false,
         "Player0 doesn't have this card Four of Clubs"},
    };
    for (const Case& c : cases) {
        Make(54, true);
        ContractTo(c.leader);
        dm->SetGameMode(c.mode);
        dm->SetCurrentTrump(c.trump);
        dm->SetCurrentSuit(c.led);
        // Has to follow ContractTo, which leaves the turn seat elsewhere; the card is judged
        // against the turn seat's hand.
        dm->SetCurrentTurnPlayer(0);
        dm->ShelemData->player1Cards = c.hand;
        log.Clear();
        EXPECT_EQ(dm->CanPlayThisCard(c.card), c.legal) << c.name;
        if (c.warning) EXPECT_EQ(log.Warnings(c.warning), 1) << c.name;
        else EXPECT_EQ(log.Warnings(), 0) << c.name;
    }
    log.Clear();
    EXPECT_FALSE(dm->CanPlayThisCard(255));
    EXPECT_TRUE(log.lines.empty()) << "no card is refused without a word";
}

TEST_F(ShelemDataManagerTest, WinnerGetsTheRestOnlyWhenNobodyCanBeatAnyCard) {
    Make(52, true);
    dm->SetGameMode(GameMode::Normal);
    dm->SetCurrentTrump(Suits::Hearts);
    dm->SetCurrentTurnPlayer(1);
    auto& d = *dm->ShelemData;
    // The three top trumps against opponents without trump and with lower cards.
    d.player2Cards = {51, 47, 43};
    // 51, 47 and 43 are the Ace, King and Queen of Hearts, and the other hands hold low cards of
    // the other suits.
    d.player1Cards = {0, 4, 8};
    d.player3Cards = {1, 5, 9};
    d.player4Cards = {2, 6, 10};
    EXPECT_TRUE(dm->CheckIfTheWinnerGetsTheRest());
    // An opponent's higher trump beats it.
    d.player3Cards = {1, 5, 45, 49};
    // One beatable card is enough for a no. The added 2 is the Two of Clubs, and seat 3 holds the
    // higher Clubs 6 and 10 besides the Jack of Hearts, 39.
    d.player2Cards = {51, 47, 43, 2};
    d.player4Cards = {39, 6, 10};
    EXPECT_FALSE(dm->CheckIfTheWinnerGetsTheRest());
    // Every other seat counts, the partner too: seat 3 can trump the Ace of Spades.
    d.player2Cards = {51, 48};
    d.player1Cards = {0, 6};
    d.player3Cards = {1, 5};
    // The 2 is a Club and the 3 a Heart, so seat 3 has no Spade to follow 48 with.
    d.player4Cards = {2, 3};
    EXPECT_FALSE(dm->CheckIfTheWinnerGetsTheRest());

    struct Case {
        const char* name;
        std::size_t handSize;
        bool cardInTrick;
    };
    for (const Case& c : std::vector<Case>{{"first trick", 12, false}, {"last trick", 1, false},
                                           {"card in the trick", 3, true}, {"empty hand", 0, false}}) {
        d.player2Cards.clear();
        // Hearts from the Ace down: three cards are 51, 47, 43, and twelve end at 7. No other seat
        // could beat them, so the refusal comes from the condition the row names and not from weak
        // cards.
        for (std::size_t i = 0; i < c.handSize; ++i) d.player2Cards.push_back(static_cast<std::uint8_t>(51 - 4 * i));
        d.player1Cards = {0};
        d.player3Cards = {1};
        d.player4Cards = {2};
        // Written for each row, so that the card of one row doesn't stay in the trick for the
        // next; 255 means no card played.
        d.player1PlayedCard = c.cardInTrick ? 4 : 255;
        EXPECT_FALSE(dm->CheckIfTheWinnerGetsTheRest()) << c.name;
    }
}

}  // namespace
