/*
 * Checks the decisions and observations of the rule-based Hokm bot without a screen. A case writes
 * hands and tricks straight into the data manager, asks the bot to decide, and compares the one
 * card it raises through its callback. Fresh has to run before Hand, Table and Knows, since it
 * replaces both the data manager and the bot. The last test plays whole hands and checks that each
 * chosen card is legal.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/cards/Card.h"
#include "testing/DataTestSupport.h"
#include "modes/hokm/HokmDataManager.h"
#include "modes/hokm/HokmRuleBasedPlayer.h"
#include "platform/engine/Engine.h"

namespace {

using Cards = AbstractData::Cards;
constexpr Suits Sp = Suits::Spades, Di = Suits::Diamonds, Cl = Suits::Clubs, He = Suits::Hearts,
                No = Suits::NoSuits;
constexpr Ranks Two = Ranks::Two, Three = Ranks::Three, Four = Ranks::Four, Five = Ranks::Five,
                Six = Ranks::Six, Seven = Ranks::Seven, Eight = Ranks::Eight, Nine = Ranks::Nine,
                Ten = Ranks::Ten, Jack = Ranks::Jack, Queen = Ranks::Queen, King = Ranks::King,
                Ace = Ranks::Ace;
// Packs rank and suit into one byte, rank first: with Two as 0 and Ace as 12, the Ace of a suit is
// 48 plus the suit, and the deck fills 0 to 51.
constexpr std::uint8_t C(Ranks r, Suits s) { return static_cast<std::uint8_t>(static_cast<int>(r) * 4 + static_cast<int>(s)); }

// A headless Hokm hand: the data manager with one record and the bot, with Hearts trump unless
// a case says otherwise. The bot decides for the record's turn seat.
class HokmBotTest : public ::testing::Test {
protected:
    void SetUp() override { Fresh(); }

    // Replaces both components, so no hint, suit knowledge or hand copy from an earlier case
    // reaches the next one.
    void Fresh(Suits trump = He, int hakem = 0) {
        dm = engine::GameObject::Create("data")->AddComponent<HokmDataManager>();
        dm->initialize(52, true);
        bot = engine::GameObject::Create("bot")->AddComponent<HokmRuleBasedPlayer>();
        bot->DataManager = dm;
        bot->PlayCardCallback.Add([this](std::uint8_t c) { raised.push_back(c); });
        dm->SetGameMode(GameMode::Normal);
        dm->SetCurrentTrump(trump);
        dm->SetCurrentLeader(hakem);
    }
    void Hand(int seat, Cards cards) { *dm->Data->PlayerCards(seat) = std::move(cards); }
    // The completed tricks, then the current trick led by `lead`.
    void Table(const Cards& tricks, int lead, const Cards& trick) {
        dm->SetPoolOfCards(tricks);
        // 255 lies outside the card range 0 to 51 and marks a seat that has not played.
        for (int s = 0; s < 4; ++s) *dm->Data->PlayedCardSlot(s) = 255;
        for (std::size_t k = 0; k < trick.size(); ++k) {
            *dm->Data->PlayedCardSlot((lead + static_cast<int>(k)) % 4) = trick[k];
            dm->AddToPoolOfCards(trick[k]);
        }
        dm->SetCurrentSuit(trick.empty() ? No : Card::GetSuit(trick[0]));
        // The turn falls to the seat after the last card: lead 3 with one card, or lead 2 with
        // two, gives 4 % 4 = 0, the bot's seat in the tests of following.
        dm->SetCurrentTurnPlayer((lead + static_cast<int>(trick.size())) % 4);
    }
    // False records a known void; a seat and suit left unset mean that nothing is known.
    void Knows(int seat, Suits suit, bool has) { bot->HasPlayerThisSuit.Set(seat, suit, has); }
    std::uint8_t Decide() {
        // Cleared first so that exactly one card per request can be checked; 255 stands for no
        // answer and avoids reading an empty vector.
        raised.clear();
        bot->RequestDecision();
        EXPECT_EQ(raised.size(), 1u);
        return raised.empty() ? 255 : raised.back();
    }
    // The table's part of a card play: recorded, reported to the bot, then the turn passes on.
    void PlayCard(std::uint8_t card) {
        dm->AddToPoolOfCards(card);
        dm->PlayCard(card);
        if (dm->GetCurrentSuit(true) == No) dm->SetCurrentSuit(Card::GetSuit(card));
        // The bot is told the card but not the seat, so the turn must not move on before this
        // call.
        bot->CardHasBeenPlayed(card);
        dm->SwitchTurn();
    }

    engine::App app{{.echoLog = false}};
    engine::App::Scope scope{app};
    LogProbe log{app};
    HokmDataManager* dm = nullptr;
    HokmRuleBasedPlayer* bot = nullptr;
    Cards raised;
};

std::string Name(std::uint8_t c) { return Card::GetDescription(c); }

// ---------------------------------------------------------------- hint rule

struct HintCase {
    const char* name;
    Cards hand;          // seat 1's hand before its card
    Cards tricks;        // completed tricks
    int lead;            // who led the current trick
    Cards before;        // cards of the trick before seat 1's
    std::uint8_t card;   // seat 1's card
    Suits earlier;       // seat 1's hint before
    Suits expected;
};

// A lead that could still lose, in a plain suit the player still holds, sets the hint: the Queen
// of spades with the Five left gives spades, but as the last spade it gives nothing. The King
// counts as best once fourTrick has taken the Ace. A lead that fails the rule leaves an earlier
// hint in place.
TEST_F(HokmBotTest, HintIsALeadThatCannotWinInASuitStillHeld) {
    const Cards fourTrick = {C(Ace, Sp), C(Two, Sp), C(Three, Sp), C(Four, Sp)};
    const std::vector<HintCase> cases = {
        {"queen led, king unseen, spades left", {C(Queen, Sp), C(Five, Sp), C(Two, Cl)}, {}, 1, {}, C(Queen, Sp), No, Sp},
        {"queen was the last spade", {C(Queen, Sp), C(Two, Cl)}, {}, 1, {}, C(Queen, Sp), No, No},
        {"the ace is the best", {C(Ace, Sp), C(Five, Sp)}, {}, 1, {}, C(Ace, Sp), No, No},
        {"king best once the ace fell", {C(King, Sp), C(Five, Sp)}, fourTrick, 1, {}, C(King, Sp), No, No},
        {"a trump lead sets nothing", {C(Five, He), C(Six, He)}, {}, 1, {}, C(Five, He), No, No},
        {"a following card sets nothing", {C(Queen, Sp), C(Five, Sp)}, {}, 0, {C(Two, Sp)}, C(Queen, Sp), No, No},
        {"a later lead replaces the hint", {C(Queen, Sp), C(Five, Sp)}, {}, 1, {}, C(Queen, Sp), Di, Sp},
        {"a lead that does not qualify keeps it", {C(Ace, Sp), C(Five, Sp)}, {}, 1, {}, C(Ace, Sp), Di, Di},
    };
    for (const HintCase& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        bot->AllPlayedCards = Cards{};  // as after the bot's first decision of the hand
        bot->HintSuits[1] = c.earlier;
        Hand(1, c.hand);
        Table(c.tricks, c.lead, c.before);
        ASSERT_EQ(dm->GetCurrentTurnPlayer(true), 1);
        PlayCard(c.card);
        EXPECT_EQ(bot->HintSuits[1], c.expected);
        // The card just played and those before it are in the pool by now, yet the bot's list must
        // leave the unfinished trick out.
        EXPECT_EQ(*bot->AllPlayedCards, c.tricks) << "the completed tricks only";
    }
}

// Seat 1 answers a spade with a club, which tells the bot two things: no spades there, and clubs
// held. ResetRoundData must drop the void and the copied hand.
TEST_F(HokmBotTest, ObservationKeepsSuitKnowledgeAndHandCopies) {
    Hand(0, {C(Two, Sp), C(Nine, Di)});
    Hand(1, {C(Three, Cl), C(Four, He)});
    Table({}, 0, {});
    EXPECT_EQ(Decide(), C(Two, Sp));  // lowest lead; also gives the bot its copy of seat 0
    PlayCard(C(Two, Sp));
    EXPECT_EQ(*bot->PlayerCards[0], (Cards{C(Nine, Di)}));
    PlayCard(C(Three, Cl));
    EXPECT_TRUE(bot->PlayerDoesntHaveThisSuit(1, Sp));
    EXPECT_TRUE(bot->PlayerHasThisSuit(1, Cl));
    bot->ResetRoundData();
    EXPECT_FALSE(bot->PlayerDoesntHaveThisSuit(1, Sp));
    EXPECT_EQ(bot->PlayerCards[0], nullptr);
}

// ---------------------------------------------------------------- trump lead

struct TrumpCase {
    const char* name;
    int held;      // trumps in hand, from the Ace down
    int played;    // trumps in completed tricks, from the Two up
    // Four decimal digits, read from left to right as seats 0 to 3, with 1 for a seat that has
    // shown trumps: 1011 means seats 0, 2 and 3.
    int code;      // which seats (me, next, partner, before) have played trumps
    int tricks;    // tricks of the bot's team in this hand
    bool leads;
};

// With n trumps held, r = 13 - held - played are elsewhere, and n > r normally leads: 4 held and 7
// played give r = 2. Otherwise the code chooses m, which must exceed r: 3 held and 6 played give r
// = 4, so m = 6 leads and m = 4 does not. Holding every trump is judged first, by team tricks plus
// trumps held: 3 + 4 leads, 2 + 4 does not. Code 1010 blocks the lead even at n = 5, r = 4.
TEST_F(HokmBotTest, TrumpLeadByRemainingTrumpsAndCode) {
    const std::vector<TrumpCase> cases = {
        {"more than remain: r = 2", 4, 7, 0, 0, true},
        {"fewer than remain, code 0: m = 3n - 3 = 6 > 4", 3, 6, 0, 0, true},
        {"code 1111: m = 6 > 4", 3, 6, 1111, 0, true},
        {"code 1011: m = 4, not above 4", 3, 6, 1011, 0, false},
        {"code 1011: m = 4 > 3", 3, 7, 1011, 0, true},
        {"code 1001: m = 2, not above 3", 3, 7, 1001, 0, false},
        {"code 1100: m = 3 > 2, but n > r first", 3, 8, 1100, 0, true},
        {"code 1010: no lead although n > r", 5, 4, 1010, 0, false},
        {"code 1010 and every trump held: step 4 first", 4, 9, 1010, 3, true},
        {"code 0110 has no rule", 3, 6, 110, 0, false},
        {"every trump held and 3 + 4 > 6", 4, 9, 0, 3, true},
        {"every trump held but 2 + 4 is not", 4, 9, 0, 2, false},
        {"no trump in hand", 0, 0, 0, 0, false},
    };
    for (const TrumpCase& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh(He, 0);
        Cards hand;
        // Ranks run down from 12 here and up from 0 below, so the two sets stay apart while held +
        // played is at most 13; 4 and 9 use up all the trumps.
        for (int k = 0; k < c.held; ++k) hand.push_back(C(static_cast<Ranks>(12 - k), He));
        hand.push_back(C(Two, Cl));  // the only other card, never a sure winner
        Hand(0, hand);
        Cards tricks;
        for (int k = 0; k < c.played; ++k) tricks.push_back(C(static_cast<Ranks>(k), He));
        // Fills up to whole tricks with low spades: 7 trumps need one spade, 6 need two.
        for (int r = 0; tricks.size() % 4 != 0; ++r) tricks.push_back(C(static_cast<Ranks>(r), Sp));
        Table(tricks, 0, {});
        dm->HokmData->Team1Score = static_cast<std::uint8_t>(c.tricks);
        // Takes digits from the right, so the last one belongs to seat 3. Code 0110 is written
        // 110, since a leading zero would make the number octal.
        for (int k = 0, code = c.code; k < 4; ++k, code /= 10)
            if (code % 10) Knows(3 - k, He, true);
        const std::uint8_t card = Decide();
        EXPECT_EQ(Card::GetSuit(card) == He, c.leads) << Name(card);
        if (c.leads) {
            EXPECT_EQ(card, C(Ace, He)) << "its best trump";
        }
    }
}

// Here n = 4 and r = 13 - 4 - 7 = 2, so the bot leads a trump, but the unseen Ace or King could
// take its Queen; it gives the Nine.
TEST_F(HokmBotTest, TrumpLeadWithoutTheBestTrumpIsTheLowest) {
    // Four of the six trumps out of completed tricks: the Ace and King are elsewhere.
    Hand(0, {C(Queen, He), C(Jack, He), C(Ten, He), C(Nine, He), C(Three, Sp), C(Four, Cl)});
    Table({C(Two, He), C(Three, He), C(Four, He), C(Five, He), C(Six, He), C(Seven, He), C(Eight, He), C(Two, Sp)}, 0, {});
    bot->DebugMode = true;
    EXPECT_EQ(Decide(), C(Nine, He));
    EXPECT_TRUE(log.Has("MyCount:4 RemainingHokms:2 code:0"));
}

// ---------------------------------------------------------------- leads

struct LeadCase {
    const char* name;
    Cards hand;
    std::vector<std::pair<Suits, bool>> partnerKnows;  // seat 2's suit knowledge
    Suits partnerHint;
    std::uint8_t expected;
};

// The choices in order: the highest card of a plain suit the partner lacks, unless the partner is
// known to lack trumps too; a sure winner; the lowest card of the partner's hint suit; the lowest
// card. In the run case the Six climbs to the Seven and stops there, as the Eight is missing.
TEST_F(HokmBotTest, LeadsASuitThePartnerCanTrumpThenSureWinners) {
    const Cards hand = {C(King, Di), C(Five, Di), C(Ace, Sp), C(Queen, Cl), C(Three, He)};
    const std::vector<LeadCase> cases = {
        {"partner void in diamonds: highest diamond", hand, {{Di, false}}, No, C(King, Di)},
        {"a higher card of another such suit comes first", hand, {{Di, false}, {Sp, false}}, No, C(Ace, Sp)},
        {"partner also void in trumps: a sure winner", hand, {{Di, false}, {He, false}}, No, C(Ace, Sp)},
        {"partner has shown trumps: still leads for the ruff", hand, {{Di, false}, {He, true}}, No, C(King, Di)},
        {"void in trumps only: never leads a trump for it", {C(Three, He), C(Two, Cl)}, {{He, false}}, No, C(Two, Cl)},
        {"no sure winner: lowest of the partner's hint suit", {C(King, Di), C(Five, Di), C(Queen, Cl), C(Four, Cl)}, {}, Cl, C(Four, Cl)},
        {"no hint: the lowest card", {C(King, Di), C(Five, Di), C(Queen, Cl), C(Four, Cl)}, {}, No, C(Four, Cl)},
        {"the lowest climbs its run", {C(King, Di), C(Six, Di), C(Seven, Di), C(Queen, Cl)}, {}, Di, C(Seven, Di)},
    };
    for (const LeadCase& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh(He, 0);
        Hand(0, c.hand);
        Table({}, 0, {});
        for (auto [suit, has] : c.partnerKnows) Knows(2, suit, has);
        bot->HintSuits[2] = c.partnerHint;
        EXPECT_EQ(Name(Decide()), Name(c.expected));
    }
}

// ---------------------------------------------------------------- following

struct FollowCase {
    const char* name;
    int lead;       // the bot is seat 0
    Cards trick;    // cards before the bot's, from the lead
    Cards hand;
    // Third place treats the hakem's partner differently; seat 2 here makes the bot that partner.
    int hakem;
    std::uint8_t expected;
};

// Only seat 3 has played. One guard, meaning another card of the suit, sends a King or Queen up;
// two guards keep the King back but still send the Jack up. When void, the bot tries cards from
// the bottom: the Four of clubs and Five of diamonds lose to the King, the Nine of hearts trumps
// it.
TEST_F(HokmBotTest, SecondPlace) {
    const std::vector<FollowCase> cases = {
        {"plays a sure winner", 3, {C(Five, Sp)}, {C(Ace, Sp), C(Three, Sp), C(King, Cl)}, 0, C(Ace, Sp)},
        {"a king with one guard goes up", 3, {C(Five, Sp)}, {C(King, Sp), C(Three, Sp), C(Four, Cl)}, 0, C(King, Sp)},
        {"a queen with one guard goes up", 3, {C(Five, Sp)}, {C(Queen, Sp), C(Three, Sp)}, 0, C(Queen, Sp)},
        {"a king with two guards stays", 3, {C(Five, Sp)}, {C(King, Sp), C(Three, Sp), C(Four, Sp), C(Five, Cl)}, 0, C(Three, Sp)},
        {"a jack with two guards goes up", 3, {C(Five, Sp)}, {C(Jack, Sp), C(Three, Sp), C(Four, Sp)}, 0, C(Jack, Sp)},
        {"not over a higher lead", 3, {C(Queen, Sp)}, {C(Jack, Sp), C(Three, Sp)}, 0, C(Three, Sp)},
        {"void: its lowest trump by pure value", 3, {C(King, Sp)}, {C(Two, He), C(Nine, He), C(Four, Cl), C(Five, Di)}, 0, C(Two, He)},
        {"void: the first card that wins from the bottom", 3, {C(King, Sp)}, {C(Four, Cl), C(Nine, He), C(Five, Di)}, 0, C(Nine, He)},
        {"void without trumps: the lowest card", 3, {C(King, Sp)}, {C(Five, Di), C(Four, Cl)}, 0, C(Four, Cl)},
    };
    for (const FollowCase& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh(He, c.hakem);
        Hand(0, c.hand);
        Table({}, c.lead, c.trick);
        EXPECT_EQ(Name(Decide()), Name(c.expected));
    }
}

// The partner led. When its card is winning but not sure, the bot covers it only from two ranks
// up: over a Queen, rank 10, the Ace at 12 is played and the King at 11 is kept. Void as the
// hakem's partner, it throws the Four of clubs from under its Ace; with seat 1 as hakem the same
// hand gives the Two of diamonds.
TEST_F(HokmBotTest, ThirdPlace) {
    const std::vector<FollowCase> cases = {
        {"partner wins with a sure card: lowest of the suit", 2, {C(Ace, Sp), C(Three, Sp)}, {C(Queen, Sp), C(Four, Sp), C(Ace, Cl)}, 0, C(Four, Sp)},
        {"hakem's partner, void: shows a suit", 2, {C(Ace, Sp), C(Three, Sp)}, {C(Ace, Cl), C(Four, Cl), C(Two, Di), C(Two, He)}, 2, C(Four, Cl)},
        {"not the hakem's partner: the lowest card", 2, {C(Ace, Sp), C(Three, Sp)}, {C(Ace, Cl), C(Four, Cl), C(Two, Di), C(Two, He)}, 1, C(Two, Di)},
        {"partner beaten: overtakes", 2, {C(Five, Sp), C(King, Sp)}, {C(Ace, Sp), C(Six, Sp), C(Three, Di)}, 0, C(Ace, Sp)},
        {"partner not sure: only two above it", 2, {C(Queen, Sp), C(Three, Sp)}, {C(King, Sp), C(Four, Sp)}, 0, C(Four, Sp)},
        {"partner not sure: the ace is two above", 2, {C(Queen, Sp), C(Three, Sp)}, {C(Ace, Sp), C(Four, Sp)}, 0, C(Ace, Sp)},
        {"partner trumped: over-trumps from the bottom", 2, {C(Five, Sp), C(Three, He)}, {C(Two, He), C(Four, Cl), C(Nine, He)}, 0, C(Nine, He)},
    };
    for (const FollowCase& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh(He, c.hakem);
        Hand(0, c.hand);
        Table({}, c.lead, c.trick);
        EXPECT_EQ(Name(Decide()), Name(c.expected));
    }
}

// The other three have played, so the result is certain: if the partner wins, the bot saves its
// high cards, otherwise it wins as cheaply as it can. Against a Queen it plays the King and keeps
// the Ace.
TEST_F(HokmBotTest, LastPlace) {
    const std::vector<FollowCase> cases = {
        {"partner wins: no feeding", 1, {C(Three, Sp), C(King, Sp), C(Five, Sp)}, {C(Ace, Sp), C(Four, Sp), C(Two, Cl)}, 0, C(Four, Sp)},
        {"partner wins, void: the lowest card", 1, {C(Three, Sp), C(King, Sp), C(Five, Sp)}, {C(Ace, Cl), C(Two, Di), C(Three, He)}, 0, C(Two, Di)},
        {"opponent wins: the lowest card that beats it", 1, {C(Queen, Sp), C(Three, Sp), C(Five, Sp)}, {C(Ace, Sp), C(King, Sp), C(Four, Sp)}, 0, C(King, Sp)},
        {"opponent wins, void: the lowest trump", 1, {C(King, Sp), C(Three, Sp), C(Five, Sp)}, {C(Four, Cl), C(Two, He), C(Nine, He)}, 0, C(Two, He)},
        {"cannot beat a trump: the lowest card", 1, {C(King, Sp), C(Three, Sp), C(Ace, He)}, {C(Two, He), C(Four, Cl)}, 0, C(Four, Cl)},
    };
    for (const FollowCase& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh(He, c.hakem);
        Hand(0, c.hand);
        Table({}, c.lead, c.trick);
        EXPECT_EQ(Name(Decide()), Name(c.expected));
    }
}

TEST_F(HokmBotTest, EveryChoiceIsLegalOverWholeHands) {
    // Whole hands of four bots: every card the bot raises is one the rules accept.
    for (std::uint64_t seed = 1; seed <= 20; ++seed) {
        SCOPED_TRACE(seed);
        Fresh(static_cast<Suits>(seed % 4), static_cast<int>(seed % 4));
        // Seeding by the loop counter lets a failing hand be repeated.
        app.random().Seed(seed);
        dm->RiffleShuffle = true;
        dm->Shuffle(-1);
        for (int s = 0; s < 4; ++s) dm->DealCardsToPlayer(s, 5, true);
        dm->DealCardsToPlayers();
        dm->SortCards();
        dm->SetCurrentTurnPlayer(static_cast<int>(seed % 4));
        while (!dm->RoundFinished()) {
            const std::uint8_t card = Decide();
            // Checked before PlayCard, which changes the state the rule looks at; the assertion
            // stops the test because an illegal card would spoil the rest of the hand.
            ASSERT_TRUE(dm->CanPlayThisCard(card)) << Name(card);
            PlayCard(card);
            if (dm->GetTurn(true) == 4) {
                int winner = 0;
                // Needs the four cards still on the table, so it comes before ResetTrickData; seat
                // 0 stays the winner unless a later seat's value is strictly higher.
                for (int s = 1; s < 4; ++s)
                    if (dm->GetCardValue(s, true) > dm->GetCardValue(winner, true)) winner = s;
                dm->AddToScore(winner, 1);
                dm->ResetTrickData(winner);
            }
        }
    }
    EXPECT_EQ(log.Errors(), 0);
    EXPECT_EQ(log.Warnings("can't play"), 0);
}

}  // namespace
