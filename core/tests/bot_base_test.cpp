/*
 * Tests the rule-based bot's card values, card choices, memory of the round and decision cycle.
 * The fixture writes hands, tricks, trump and mode into a data manager, and a small probe subclass
 * supplies the turn rules. A test then either sets the bot's own fields and asks a single query,
 * or calls RequestDecision, whose answer comes back through PlayCardCallback and is collected in
 * raised. Answers are not played by themselves: the record moves on only when a test calls Play. A
 * log probe counts errors and warnings, so many tests also check that nothing was logged.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/bot/AbstractRuleBasedPlayer.h"
#include "core/cards/Card.h"
#include "testing/DataTestSupport.h"
#include "platform/engine/Engine.h"

namespace {

using Cards = AbstractData::Cards;
constexpr Suits Sp = Suits::Spades, Di = Suits::Diamonds, Cl = Suits::Clubs, He = Suits::Hearts,
                No = Suits::NoSuits;
constexpr std::uint8_t JB = Card::JokerValueB, JR = Card::JokerValueR;
// A card byte is the rank number times four plus the suit number. The two jokers do not use this
// formula but come from Card as ready values.
constexpr std::uint8_t C(Ranks r, Suits s) { return static_cast<std::uint8_t>(static_cast<int>(r) * 4 + static_cast<int>(s)); }
constexpr Ranks Two = Ranks::Two, Three = Ranks::Three, Four = Ranks::Four, Five = Ranks::Five,
                Six = Ranks::Six, Seven = Ranks::Seven, Nine = Ranks::Nine, Ten = Ranks::Ten,
                Jack = Ranks::Jack, Queen = Ranks::Queen, King = Ranks::King, Ace = Ranks::Ace;

// A bot whose completed tricks are the pool without the current trick, and whose turns either
// follow a test's choice or play the lowest card.
struct ProbeBot : AbstractRuleBasedPlayer {
    // The answer IsThereJoker gives to a decision. Tests that query the bot without a decision set
    // WithJoker on it directly instead.
    bool joker = false;
    std::function<std::uint8_t()> choose;
    // The pool lists the completed tricks first and the current trick last, so cutting as many
    // cards as the current turn number leaves the completed ones. With five cards in the pool and
    // turn 1, four remain. The min keeps the end iterator from moving in front of begin when the
    // pool is shorter than the turn.
    void GetAllPlayedCards() override {
        const Cards& pool = DataManager->DrawPoolOfCards(true);
        const int inTrick = std::min<int>(DataManager->GetTurn(true), static_cast<int>(pool.size()));
        AllPlayedCards = Cards(pool.begin(), pool.end() - inTrick);
    }
    bool IsThereJoker() override { return joker; }
    // All four turn hooks end here, so a test's choice applies whatever the bot's place in the
    // trick. The fallback passes false for best and so never climbs to a higher card.
    std::uint8_t Turn() { return choose ? choose() : PlayLowestCard(DataManager->GetCurrentSuit(true), false); }
    std::uint8_t PlayerTurn0(bool) override { return Turn(); }
    std::uint8_t PlayerTurn1() override { return Turn(); }
    std::uint8_t PlayerTurn2() override { return Turn(); }
    std::uint8_t PlayerTurn3() override { return Turn(); }
};

class BotBaseTest : public ::testing::Test {
protected:
    void SetUp() override {
        dm = engine::GameObject::Create("data")->AddComponent<PlainDataManager>();
        dm->initialize(54, true);
        bot = engine::GameObject::Create("bot")->AddComponent<ProbeBot>();
        bot->DataManager = dm;
        // Only records the answer. A test can therefore ask for several decisions on an unchanged
        // record.
        bot->PlayCardCallback.Add([this](std::uint8_t c) { raised.push_back(c); });
        // Starting point of each test: leader 0, Normal mode, trump Hearts. Expected values such
        // as 109 for the Ten of Hearts rest on it.
        dm->leader = 0;
        dm->SetGameMode(GameMode::Normal);
        dm->SetCurrentTrump(He);
    }
    // Replaces the hand in the record only. A copy the bot has already taken stays as it was.
    void Hand(int seat, Cards cards) { *dm->Data->PlayerCards(seat) = std::move(cards); }
    // The seat decides with this hand: server hand, hand copy (sorted as a decision sorts it).
    void Deciding(int seat, Cards cards) {
        // The record gets the cards in the given order; the sorting below touches only the local
        // copy. The game mode has to be set before this helper is called, because the sort values
        // depend on it.
        Hand(seat, cards);
        dm->SetCurrentTurnPlayer(seat);
        bot->my_id = seat;
        bot->CurrentMode = dm->GetGameMode(true);
        // Stable, so cards of equal value keep the order the test wrote them in. The case where
        // the Four of Spades beats the Four of Diamonds relies on that.
        std::stable_sort(cards.begin(), cards.end(),
                         [this](std::uint8_t a, std::uint8_t b) { return bot->GetCardPureValue(a) < bot->GetCardPureValue(b); });
        // MyCards and the seat's entry share one vector, as they do after a real decision, so a
        // card removed through one is gone from the other.
        bot->MyCards = std::make_shared<Cards>(cards);
        bot->PlayerCards[seat] = bot->MyCards;
    }
    // Completed tricks (seen cards) followed by the current trick led by `lead`.
    void Table(const Cards& seen, int lead, const Cards& trick) {
        // The seen cards must go in before the trick cards, since GetAllPlayedCards takes the
        // current trick from the end of the pool.
        dm->SetPoolOfCards(seen);
        // 255 stands for no card. All four slots are emptied so that nothing from an earlier trick
        // is counted in this one.
        for (int s = 0; s < 4; ++s) *dm->Data->PlayedCardSlot(s) = 255;
        for (std::size_t k = 0; k < trick.size(); ++k) {
            *dm->Data->PlayedCardSlot((lead + static_cast<int>(k)) % 4) = trick[k];
            // The seat in the line above wraps round: with lead 3, the second card belongs to seat
            // (3 + 1) % 4 = 0.
            dm->AddToPoolOfCards(trick[k]);
        }
        dm->SetCurrentSuit(trick.empty() ? No : Card::GetSuit(trick[0]));
        // The seat after the last card is next: one card led by seat 0 makes it seat 1's turn. An
        // empty trick leaves the turn with the lead.
        dm->SetCurrentTurnPlayer((lead + static_cast<int>(trick.size())) % 4);
    }
    // What the table does with a played card: record it, tell the bot, pass the turn or close
    // the trick.
    void Play(std::uint8_t card) {
        dm->AddToPoolOfCards(card);
        dm->PlayCard(card);
        // An unset suit means this card leads the trick. The suit is set before the bot is told,
        // so that a lead counts as following its own suit.
        if (dm->GetCurrentSuit(true) == No) dm->SetCurrentSuit(Card::GetSuit(card));
        bot->CardHasBeenPlayed(card);
        if (dm->GetTurn(true) < 4) {
            dm->SwitchTurn();
            return;
        }
        // The strict comparison leaves a tie with the lower seat number. The winner is handed to
        // ResetTrickData and leads the next trick.
        int winner = 0;
        for (int s = 1; s < 4; ++s)
            if (dm->GetCardValue(s, true) > dm->GetCardValue(winner, true)) winner = s;
        dm->ResetTrickData(winner);
    }

    // Members are destroyed in reverse order, so the log probe and the scope end before the app
    // they refer to. The app must stay declared first.
    engine::App app{{.echoLog = false}};
    engine::App::Scope scope{app};
    LogProbe log{app};
    PlainDataManager* dm = nullptr;
    ProbeBot* bot = nullptr;
    std::vector<std::uint8_t> raised;
};

// ---------------------------------------------------------------- values

TEST_F(BotBaseTest, PureValueFollowsTheRecordModeAndBotValueAddsSmartAndTrump) {
    struct Case {
        GameMode mode;
        std::uint8_t card;
        int pure;
    };
    // The order of the ranks changes with the mode. Normal puts the Five (8) and Ten (9) above the
    // Nine (7). Naras makes the Two highest with 13 and the King lowest with 1, and AceNaras lifts
    // the Ace to 13, which moves the Two down to 12.
    const std::vector<Case> cases = {
        {GameMode::Normal, C(Five, Sp), 8},  {GameMode::Normal, C(Nine, Sp), 7},   {GameMode::Normal, C(Ten, Sp), 9},
        {GameMode::Normal, C(Six, Sp), 4},   {GameMode::Normal, JR, 21},           {GameMode::Saras, C(Five, Di), 8},
        {GameMode::Naras, C(Five, Di), 10},  {GameMode::Naras, C(Six, Di), 7},     {GameMode::Naras, C(Ace, Di), 8},
        {GameMode::Naras, C(King, Di), 1},   {GameMode::Naras, C(Two, Di), 13},    {GameMode::AceNaras, C(Ace, Cl), 13},
        {GameMode::AceNaras, C(Two, Cl), 12}, {GameMode::AceNaras, C(Ten, Cl), 8}, {GameMode::Naras, JB, 20},
    };
    for (const auto& c : cases) {
        // The mode is changed in the record and not in the bot's CurrentMode, which shows that the
        // pure value follows the record.
        dm->SetGameMode(c.mode);
        EXPECT_EQ(bot->GetCardPureValue(c.card), c.pure) << ToString(c.mode) << " " << Card::GetDescription(c.card);
    }

    dm->SetGameMode(GameMode::Normal);
    EXPECT_EQ(bot->GetBotCardValue(C(Ten, Sp), No), 9);
    // A trump adds 100 to the pure value: 9 becomes 109 for the Ten of Hearts, and 21 becomes 121
    // for the red joker.
    EXPECT_EQ(bot->GetBotCardValue(C(Ten, He), No), 109) << "trump Hearts";
    EXPECT_EQ(bot->GetBotCardValue(JR, No), 121) << "a joker is a trump";
    // A smart value replaces the pure value instead of adding to it, and the trump bonus still
    // comes on top: 11 for the side card, 111 for the trump.
    bot->SmartValue[C(Ten, Sp)] = 11;
    bot->SmartValue[C(Ten, He)] = 11;
    EXPECT_EQ(bot->GetBotCardValue(C(Ten, Sp), No), 11);
    EXPECT_EQ(bot->GetBotCardValue(C(Ten, He), No), 111);
    // Checked before the call with 255, so the single error counted below can only come from that
    // call.
    EXPECT_EQ(log.Errors(), 0);
    EXPECT_EQ(bot->GetBotCardValue(255, No), -1);
    EXPECT_EQ(log.Errors("Trying to get the card value of current player but it has not played card yet"), 1);
}

// ---------------------------------------------------------------- lowest card

TEST_F(BotBaseTest, PlayLowestCardScenarios) {
    struct Case {
        const char* name;
        GameMode mode;
        Cards hand;
        Suits suit;
        bool best;
        std::uint8_t expected;
        std::vector<std::pair<std::uint8_t, int>> smart;
    };
    // With best set in Normal mode, the choice climbs from the lowest card through consecutive
    // values: Nine 7, Five 8, Ten 9, then the Jack, which is given because it is not a point card.
    // Where the Jack is missing the Queen does not continue the run, so the Nine stays. In the
    // first case the trump bonus lifts even the Two of Hearts above the Queen of Diamonds.
    const std::vector<Case> cases = {
        {"no suit: a side card before every trump", GameMode::Normal,
         {C(Two, He), C(Three, He), C(King, Sp), C(Queen, Di)}, No, false, C(Queen, Di), {}},
        {"run climb passes point cards and gives the Jack", GameMode::Normal,
         {C(Nine, Sp), C(Five, Sp), C(Ten, Sp), C(Jack, Sp), C(Two, Di)}, Sp, true, C(Jack, Sp), {}},
        {"without best the lowest of the suit", GameMode::Normal,
         {C(Nine, Sp), C(Five, Sp), C(Ten, Sp), C(Jack, Sp), C(Two, Di)}, Sp, false, C(Nine, Sp), {}},
        {"a run of point cards only keeps the lowest", GameMode::Normal,
         {C(Nine, Sp), C(Five, Sp), C(Ten, Sp), C(Queen, Sp)}, Sp, true, C(Nine, Sp), {}},
        {"a gap ends the climb", GameMode::Normal, {C(Seven, Sp), C(Nine, Sp), C(Ten, Sp)}, Sp, true, C(Seven, Sp), {}},
        {"suit not held: every card qualifies", GameMode::Normal, {C(King, Sp), C(Three, Di)}, Cl, false, C(Three, Di), {}},
        {"no climb outside Normal", GameMode::Saras,
         {C(Nine, Sp), C(Five, Sp), C(Ten, Sp), C(Jack, Sp)}, Sp, true, C(Nine, Sp), {}},
        {"a smart value reorders", GameMode::Normal, {C(King, Sp), C(Three, Di)}, No, false, C(King, Sp), {{C(King, Sp), 1}}},
        {"a tie keeps the first in hand order", GameMode::Normal, {C(Four, Sp), C(Four, Di)}, No, false, C(Four, Sp), {}},
    };
    for (const auto& c : cases) {
        bot->SmartValue.clear();
        // Has to come before Deciding, which sorts the hand by the values of the current mode.
        dm->SetGameMode(c.mode);
        Deciding(1, c.hand);
        // Set after the hand was sorted, so a smart value changes the comparison but not the hand
        // order that settles ties.
        for (auto [card, v] : c.smart) bot->SmartValue[card] = v;
        EXPECT_EQ(bot->PlayLowestCard(c.suit, c.best), c.expected) << c.name;
    }
    EXPECT_EQ(log.Errors(), 0);

    // An empty hand gives 255 and one logged error, which a decision then has to handle as a
    // missing choice.
    Deciding(1, {});
    EXPECT_EQ(bot->PlayLowestCard(Sp, false), 255);
    EXPECT_EQ(log.Errors("Couldn't find lowest card for this suit Spades"), 1);
}

// ---------------------------------------------------------------- best in suit

TEST_F(BotBaseTest, BestInSuitCountsPlayedHeldAndWidowCardsAndTheJokers) {
    struct Case {
        const char* name;
        GameMode mode;
        bool joker;
        Cards played, held, widow;
        std::uint8_t card;
        bool best;
    };
    // A card is best once each card that could beat it is known from the played cards, the own
    // hand or the widow. For the King of Hearts as trump that means the Ace and, when the game has
    // jokers, both of them: with the Ace and red joker seen but not the black one, the answer is
    // false.
    const std::vector<Case> cases = {
        {"King with the Ace unseen", GameMode::Normal, false, {}, {}, {}, C(King, Sp), false},
        {"the Ace", GameMode::Normal, false, {}, {}, {}, C(Ace, Sp), true},
        {"King once the Ace is played", GameMode::Normal, false, {C(Ace, Sp)}, {}, {}, C(King, Sp), true},
        {"King with the Ace held", GameMode::Normal, false, {}, {C(Ace, Sp)}, {}, C(King, Sp), true},
        {"Queen with the King unseen", GameMode::Normal, false, {C(Ace, Sp)}, {}, {}, C(Queen, Sp), false},
        {"Ace of another suit says nothing", GameMode::Normal, false, {C(Ace, Di)}, {}, {}, C(King, Sp), false},
        {"trump King, Ace and both jokers seen", GameMode::Normal, true, {C(Ace, He), JB, JR}, {}, {}, C(King, He), true},
        {"trump King, black joker unseen", GameMode::Normal, true, {C(Ace, He), JR}, {}, {}, C(King, He), false},
        {"trump King, red joker unseen", GameMode::Normal, true, {C(Ace, He), JB}, {}, {}, C(King, He), false},
        {"trump King, jokers known from widow and hand", GameMode::Normal, true, {C(Ace, He)}, {JB}, {JR}, C(King, He), true},
        {"trump Ace needs both jokers", GameMode::Normal, true, {}, {}, {}, C(Ace, He), false},
        {"trump King without jokers in the game", GameMode::Normal, false, {C(Ace, He)}, {}, {}, C(King, He), true},
        {"the red joker", GameMode::Normal, true, {}, {}, {}, JR, true},
        {"the black joker under an unseen red one", GameMode::Normal, true, {}, {}, {}, JB, false},
        {"the black joker after the red one", GameMode::Normal, true, {JR}, {}, {}, JB, true},
        {"Naras: the Two", GameMode::Naras, false, {}, {}, {}, C(Two, Cl), true},
        {"Naras: Three under the unseen Two", GameMode::Naras, false, {}, {}, {}, C(Three, Cl), false},
        {"Naras: the Ace is the lowest", GameMode::Naras, false, {C(Two, Cl), C(Three, Cl)}, {}, {}, C(Ace, Cl), false},
        {"AceNaras: the Ace", GameMode::AceNaras, false, {}, {}, {}, C(Ace, Cl), true},
        {"AceNaras: the Two under the Ace", GameMode::AceNaras, false, {}, {}, {}, C(Two, Cl), false},
        {"AceNaras: the Two after the Ace", GameMode::AceNaras, false, {C(Ace, Cl)}, {}, {}, C(Two, Cl), true},
    };
    for (const auto& c : cases) {
        bot->CurrentMode = c.mode;
        bot->WithJoker = c.joker;
        bot->AllPlayedCards = c.played;
        bot->MyCards = std::make_shared<Cards>(c.held);
        // An empty widow in the table stands for a bot that knows no widow at all, so the optional
        // is reset and does not hold an empty list.
        if (c.widow.empty()) bot->WidowCards.reset();
        else bot->WidowCards = c.widow;
        EXPECT_EQ(bot->IsItBestInSuit(c.card), c.best) << c.name;
    }
    EXPECT_EQ(log.Warnings(), 0);

    // Missing lists count as nothing seen. The search goes on after the first missing one, which
    // is why each list adds a warning of its own.
    bot->AllPlayedCards.reset();
    bot->MyCards.reset();
    EXPECT_FALSE(bot->HaveISeenThisCard(C(Ace, Sp)));
    EXPECT_EQ(log.Warnings("AllPlayedCards is null"), 1);
    EXPECT_EQ(log.Warnings("MyCards is null"), 1);
}

// ---------------------------------------------------------------- observation

TEST_F(BotBaseTest, PlayedCardsTeachSuitKnowledgeAndShrinkTheHandCopy) {
    Hand(0, {C(Two, He), C(Two, Cl)});
    Hand(1, {C(Three, He)});
    Hand(2, {C(Four, Sp), C(Five, Di)});
    Hand(3, {C(Six, He)});
    // Only seat 2 gets a hand copy. This shows both sides of the rule: an existing copy loses the
    // played card, and a missing one is not created.
    bot->PlayerCards[2] = std::make_shared<Cards>(Cards{C(Four, Sp), C(Five, Di)});
    Table({}, 0, {});

    Play(C(Two, He));
    Play(C(Three, He));
    // Seat 2 answers a Hearts lead with a Spade, which teaches two facts at once: it has no
    // Hearts, and it did hold Spades.
    Play(C(Four, Sp));
    EXPECT_TRUE(bot->PlayerHasThisSuit(0, He));
    EXPECT_TRUE(bot->PlayerHasThisSuit(1, He));
    EXPECT_TRUE(bot->PlayerDoesntHaveThisSuit(2, He));
    EXPECT_TRUE(bot->PlayerHasThisSuit(2, Sp));
    EXPECT_EQ(bot->HasPlayerThisSuit.Get(2, Suits::Hearts), std::optional<bool>(false));
    EXPECT_EQ(bot->HasPlayerThisSuit.Get(2, Suits::Spades), std::optional<bool>(true));
    // Knowledge has three states: has, has not, and unknown. Seat 3 has not played yet, so both
    // questions are answered with false.
    EXPECT_FALSE(bot->PlayerHasThisSuit(3, He));
    EXPECT_FALSE(bot->PlayerDoesntHaveThisSuit(3, He)) << "nothing known";
    EXPECT_EQ(*bot->PlayerCards[2], (Cards{C(Five, Di)}));
    EXPECT_FALSE(bot->PlayerCards[1]) << "no copy for a seat the bot has not played";
    EXPECT_EQ(bot->HintSuits[0], No) << "no hint rule before the first decision";
}

// A hint suit is read from how a seat plays: leading a side suit below its unseen Ace, or, for the
// leader's partner, discarding on a trump lead. The leader here is the fixture's seat 0, which
// need not be the seat that leads the trick.
TEST_F(BotBaseTest, HintSuitScenarios) {
    struct Step {
        int seat;
        std::uint8_t card;
    };
    struct Case {
        const char* name;
        std::vector<Step> plays;  // the first of each trick leads
        int seat;
        Suits hint;
    };
    // Leader 0, trump Hearts; no Ace of a side suit is known.
    const std::vector<Case> cases = {
        {"a lead below the unseen Ace", {{1, C(King, Di)}}, 1, Di},
        {"leading the Ace sets none", {{1, C(Ace, Di)}}, 1, No},
        {"a trump lead sets none", {{1, C(Two, He)}}, 1, No},
        {"following in second place sets none", {{0, C(King, Di)}, {1, C(Three, Di)}}, 1, No},
        {"the leader's partner discarding on a trump lead",
         {{0, C(Two, He)}, {1, C(Three, He)}, {2, C(Three, Cl)}}, 2, Cl},
        {"a defender discarding on a trump lead sets none", {{0, C(Two, He)}, {1, C(Three, Cl)}}, 1, No},
        {"the first hint sticks",
         {{1, C(King, Di)}, {2, C(Two, Di)}, {3, C(Three, Di)}, {0, C(Four, Di)}, {1, C(King, Cl)}}, 1, Di},
    };
    for (const auto& c : cases) {
        // Hints stick once set, so without this reset a case would see those of the case before
        // it.
        bot->ResetRoundData();
        dm->ResetTrickData(c.plays.front().seat);
        dm->SetPoolOfCards({});
        for (int s = 0; s < 4; ++s) Hand(s, {});
        // Each seat is dealt just the cards it is going to play, in both tricks where there are
        // two.
        for (const auto& p : c.plays) dm->Data->PlayerCards(p.seat)->push_back(p.card);
        bot->AllPlayedCards = Cards{};  // a decision has happened
        bot->MyCards = std::make_shared<Cards>();
        dm->SetCurrentTurnPlayer(c.plays.front().seat);
        for (const auto& p : c.plays) {
            // Guards the table itself: the listed seats must match the turn order. In the last
            // case seat 1 has to win the first trick with its King of Diamonds before it can lead
            // the King of Clubs. A mismatch stops the test, since later cards would be credited to
            // the wrong seat.
            ASSERT_EQ(dm->GetCurrentTurnPlayer(true), p.seat) << c.name;
            Play(p.card);
        }
        EXPECT_EQ(bot->HintSuits[c.seat], c.hint) << c.name;
    }
}

// A suit the seat has shown comes first, Spades before Clubs when both are known. Guessing an
// unknown suit happens only without a trump, so a seat nothing is known about gives NoSuits under
// trump Hearts and Hearts when no trump is set.
TEST_F(BotBaseTest, SootiTakesTheFirstShownSuitElseTheLastUnknownOne) {
    struct Case {
        const char* name;
        Suits trump;
        std::vector<std::pair<Suits, bool>> keys;
        Suits expected;
    };
    const std::vector<Case> cases = {
        {"nothing known, trump set", He, {}, No},
        {"a shown suit", He, {{Cl, true}}, Cl},
        {"the first shown suit", He, {{Sp, true}, {Cl, true}}, Sp},
        {"a failed suit is passed over", He, {{Sp, false}, {Di, true}}, Di},
        {"the trump is never the answer", He, {{He, true}}, No},
        {"no trump: the last unknown suit", No, {}, He},
        {"no trump: unknown Diamonds after failed others", No, {{Sp, false}, {Cl, false}, {He, false}}, Di},
        {"no trump: all failed", No, {{Sp, false}, {Di, false}, {Cl, false}, {He, false}}, No},
    };
    for (const auto& c : cases) {
        dm->SetCurrentTrump(c.trump);
        // Each case starts with no knowledge, so a suit missing from its keys is truly unknown and
        // not left over.
        bot->HasPlayerThisSuit.Clear();
        for (auto [suit, has] : c.keys) bot->HasPlayerThisSuit.Set(3, suit, has);
        EXPECT_EQ(bot->GetPlayerSooti(3), c.expected) << c.name;
    }
}

// The hint card comes from the side suit with the highest card, which must be a King or an Ace.
// From King, Ten and Four of Clubs the Four is chosen, and not the Two of Spades, because the
// Spades have no high card. Without such a suit, or without a low card in it, the answer is 255.
TEST_F(BotBaseTest, HintCardIsALowCardOfTheHighestSideSuit) {
    struct Case {
        const char* name;
        Cards hand;
        std::uint8_t expected;
    };
    const std::vector<Case> cases = {
        {"King of Clubs with Ten and Four", {C(King, Cl), C(Ten, Cl), C(Four, Cl), C(Two, Sp)}, C(Four, Cl)},
        {"the Ace's suit wins over a King", {C(King, Di), C(Ace, Cl), C(Two, Cl), C(Three, Di)}, C(Two, Cl)},
        {"trumps don't count", {C(Ace, He), C(King, He), C(Three, He), C(Two, Sp)}, 255},
        {"a Queen is not high enough", {C(Queen, Sp), C(Three, Sp)}, 255},
        {"no low card in that suit", {C(King, Cl), C(Queen, Cl), C(Jack, Cl), C(Two, Sp)}, 255},
    };
    for (const auto& c : cases) {
        Deciding(1, c.hand);
        EXPECT_EQ(bot->GetMyHintCard(), c.expected) << c.name;
    }
}

TEST_F(BotBaseTest, TrickQueriesAndLeaderRelations) {
    // CurrentTrick is in order of play, not by seat, so the teammate's card lies two places before
    // the own turn: index 1 at turn 3 and index 0 at turn 2. At turn 1 there is none, which gives
    // 255 and an error.
    bot->turn = 3;
    bot->CurrentTrick = {C(King, Sp), C(King, Di), C(Two, He)};
    EXPECT_EQ(bot->GetTeammateCard(), C(King, Di));
    EXPECT_EQ(bot->GetBestCardSoFar(Sp), C(Two, He)) << "the trump";
    // Both Kings have the same value and neither is a trump, so only their order decides.
    bot->CurrentTrick = {C(King, Sp), C(King, Di)};
    bot->turn = 2;
    EXPECT_EQ(bot->GetBestCardSoFar(No), C(King, Sp)) << "a tie keeps the earlier card";
    EXPECT_EQ(bot->GetTeammateCard(), C(King, Sp));
    EXPECT_EQ(log.Errors(), 0);

    bot->turn = 1;
    EXPECT_EQ(bot->GetTeammateCard(), 255);
    EXPECT_EQ(log.Errors("You don't have a teamate card"), 1);
    bot->turn = 0;
    bot->CurrentTrick.clear();
    EXPECT_EQ(bot->GetBestCardSoFar(Sp), 255);
    EXPECT_EQ(log.Errors("invalid use of best card"), 1);

    struct Rel {
        int me, leader;
        bool leaderSelf, right, mate, left;
    };
    for (const Rel& r : std::vector<Rel>{{2, 2, true, false, false, false},
                                         {3, 2, false, true, false, false},
                                         {0, 2, false, false, true, false},
                                         {1, 2, false, false, false, true}}) {
        bot->my_id = r.me;
        // The distance from the leader round the table: 0 is the leader, 1 the right side, 2 the
        // teammate, 3 the left side. For seat 1 and leader 2 it is (1 - 2 + 4) % 4 = 3.
        bot->RelativePositionToLeader = (r.me - r.leader + 4) % 4;
        EXPECT_EQ(bot->AmItheLeader(), r.leaderSelf);
        EXPECT_EQ(bot->AmIRightSideOfLeader(), r.right);
        EXPECT_EQ(bot->AmITeamateOfLeader(), r.mate);
        EXPECT_EQ(bot->AmILeftSideOfLeader(), r.left);
        EXPECT_EQ(bot->LeaderTeam(), r.leaderSelf || r.mate);
        EXPECT_EQ(bot->NonLeaderTeam(), r.right || r.left);
        EXPECT_EQ(bot->MyTeammateID(), (r.me + 2) % 4);
    }
}

// ---------------------------------------------------------------- decision

TEST_F(BotBaseTest, DecisionReadsTheRecordAndAnswersOnceWithinTheCall) {
    // Differs on purpose from the seat that leads the trick, which is 0, so the two cannot be
    // confused: the relative position is (1 - 3 + 4) % 4 = 2, while the turn is 1.
    dm->leader = 3;
    const Cards seen{C(Two, Sp), C(Three, Sp), C(Four, Sp), C(Six, Sp)};
    Hand(1, {C(Five, Sp), C(Nine, Sp), C(Ten, Sp), C(Two, Di)});
    Table(seen, 0, {C(Seven, Sp)});

    Cards trickSeen, handSeen;
    int turnSeen = -1;
    // The bot's state is copied while it decides, because CurrentTrick is empty again once
    // RequestDecision returns.
    bot->choose = [&] {
        trickSeen = bot->CurrentTrick;
        handSeen = *bot->MyCards;
        turnSeen = bot->turn;
        return bot->PlayLowestCard(Sp, false);
    };
    bot->RequestDecision();
    // The Nine is the lowest Spade with 7, below the Five with 8 and the Ten with 9. The Two of
    // Diamonds is lower still but does not follow suit.
    ASSERT_EQ(raised, (Cards{C(Nine, Sp)}));
    EXPECT_EQ(turnSeen, 1);
    EXPECT_EQ(trickSeen, (Cards{C(Seven, Sp)}));
    EXPECT_TRUE(bot->CurrentTrick.empty()) << "emptied after the decision";
    EXPECT_EQ(handSeen, (Cards{C(Two, Di), C(Nine, Sp), C(Five, Sp), C(Ten, Sp)})) << "sorted by pure value 1, 7, 8, 9";
    EXPECT_EQ(bot->my_id, 1);
    EXPECT_EQ(bot->CurrentPlayerId, 1);
    EXPECT_EQ(bot->LeaderId, 3);
    EXPECT_EQ(bot->RelativePositionToLeader, 2);
    // The Seven of Spades is in the pool too, but belongs to the current trick and is therefore
    // left out.
    EXPECT_EQ(bot->AllPlayedCards, seen);
    EXPECT_EQ(log.Errors(), 0);
    EXPECT_EQ(log.Warnings(), 0);
}

// Inside a decision, with the hand's mask already built, the lowest card of a followed suit is
// read from the mask; it must be the card the scan in hand order gives, ties included (the copy
// is in pure-value order, which smart values can reverse against the byte order).
TEST_F(BotBaseTest, LowestCardOfTheFollowedSuitInADecisionIsTheHandOrderOne) {
    struct Case {
        const char* name;
        Cards hand;
        std::uint8_t lead;
        std::vector<std::pair<std::uint8_t, int>> smart;
        std::uint8_t expected;
    };
    // In the tie case the Nine's smart value of 8 equals the Five's pure value; the Nine wins
    // because the copy was sorted by pure value, 7 before 8. In the last case the Two of Hearts is
    // raised to 100 + 30 = 130, above the red joker's 121, so the joker becomes the lowest trump.
    const std::vector<Case> cases = {
        {"plain values", {C(Five, Sp), C(Nine, Sp), C(Two, Di)}, C(Seven, Sp), {}, C(Nine, Sp)},
        {"a smart value below the rest", {C(Five, Sp), C(Nine, Sp), C(Two, Di)}, C(Seven, Sp), {{C(Five, Sp), 0}}, C(Five, Sp)},
        {"a tie keeps the first in hand order", {C(Five, Sp), C(Nine, Sp), C(Two, Di)}, C(Seven, Sp), {{C(Nine, Sp), 8}},
         C(Nine, Sp)},
        {"a joker follows the trump", {JR, C(Ace, Sp), C(Two, He)}, C(Three, He), {}, C(Two, He)},
        {"a joker can be the lowest trump", {JR, C(Ace, Sp), C(Two, He)}, C(Three, He), {{C(Two, He), 30}}, JR},
    };
    for (const Case& c : cases) {
        // Drops the last case's hand copy and smart values, so it has to come before this case's
        // smart values are set.
        bot->ResetRoundData();
        for (auto [card, v] : c.smart) bot->SmartValue[card] = v;
        Hand(1, c.hand);
        Table({}, 0, {c.lead});
        raised.clear();
        bot->choose = [&] {
            bot->IsItBestInSuit(c.lead);  // builds the masks, as the games' checks do first
            return bot->PlayLowestCard(Card::GetSuit(c.lead), false);
        };
        bot->RequestDecision();
        EXPECT_EQ(raised, (Cards{c.expected})) << c.name;
    }
    EXPECT_EQ(log.Errors(), 0);
}

// A decision reads the record once; the table may answer within the callback and move the record
// on, and every later query reads the record as it then is.
TEST_F(BotBaseTest, WhatADecisionReadsOfTheRecordHoldsOnlyWhileItDecides) {
    bot->joker = true;
    Hand(1, {C(Ten, He), C(Ten, Sp), JR});
    Table({}, 0, {C(Two, Sp)});
    // Filled while the bot decides, and inCallback while the answer is being delivered, so the two
    // can be compared afterwards.
    std::vector<int> during;
    bot->choose = [&] {
        during = {bot->GetBotCardValue(C(Ten, He), No), bot->GetBotCardValue(JR, No), bot->GetBotCardValue(C(Ten, Sp), No)};
        return C(Ten, Sp);
    };
    std::vector<int> inCallback;
    bot->PlayCardCallback.Add([&](std::uint8_t c) {
        dm->SetCurrentTrump(Sp);  // the table changes the trump and plays the card at once
        // The bonus moves with the trump: the Ten of Hearts falls from 109 to 9 and the Ten of
        // Spades rises from 9 to 109. Values kept from the decision would give the old pair.
        inCallback = {bot->GetBotCardValue(C(Ten, He), No), bot->GetBotCardValue(C(Ten, Sp), No)};
        // Plays the card while RequestDecision is still running, so the bot is told of its own
        // card from inside its own callback.
        Play(c);
    });
    bot->RequestDecision();
    ASSERT_EQ(raised, (Cards{C(Ten, Sp)}));
    EXPECT_EQ(during, (std::vector<int>{109, 121, 9})) << "trump Hearts while deciding";
    EXPECT_EQ(inCallback, (std::vector<int>{9, 109})) << "trump Spades once the record moved on";
    EXPECT_TRUE(bot->PlayerHasThisSuit(1, Sp)) << "the card was learnt against the record of the moment";
    EXPECT_EQ(bot->GetBotCardValue(JR, No), 121);
    EXPECT_EQ(Card::GetSuit(JR), Sp) << "the jokers follow the new trump";
    EXPECT_EQ(log.Errors(), 0);
}

// The seen cards are kept from one question to the next; a list that changed, shrank or belongs
// to a new round must not answer with cards it no longer holds.
TEST_F(BotBaseTest, SeenCardsFollowThePlayedListWhateverWayItChanges) {
    struct Case {
        const char* name;
        Cards seen;
        std::vector<std::pair<std::uint8_t, bool>> asked;
    };
    // The rows run in order on one bot without a round reset, each list following the one before.
    // The third row has as many cards as the second and differs only in its second card, so
    // comparing lengths alone would keep the King of Spades as seen.
    const std::vector<Case> cases = {
        {"first round", {C(Ace, Sp), C(King, Sp), C(Two, Di), C(Three, Di)}, {{C(Ace, Sp), true}, {C(Ace, Di), false}}},
        {"grown by a trick", {C(Ace, Sp), C(King, Sp), C(Two, Di), C(Three, Di), C(Ace, Di), C(Four, Di), C(Five, Di), C(Six, Di)},
         {{C(Ace, Sp), true}, {C(Ace, Di), true}}},
        {"a card changed in the middle", {C(Ace, Sp), C(Queen, Sp), C(Two, Di), C(Three, Di), C(Ace, Di), C(Four, Di), C(Five, Di), C(Six, Di)},
         {{C(King, Sp), false}, {C(Queen, Sp), true}}},
        {"a new round, shorter", {C(Ace, Cl), C(King, Cl), C(Two, Cl), C(Three, Cl)}, {{C(Ace, Sp), false}, {C(Ace, Cl), true}}},
        {"a new round, no tricks yet", {}, {{C(Ace, Cl), false}}},
    };
    for (const auto& c : cases) {
        // The hand holds none of the cards asked about, so a true answer can only come from the
        // played list.
        Hand(1, {C(Nine, He)});
        // Forces a new hand copy for this decision.
        bot->PlayerCards[1].reset();
        Table(c.seen, 1, {});
        std::vector<std::pair<std::uint8_t, bool>> answers;
        bot->choose = [&] {
            for (auto [card, expected] : c.asked) answers.push_back({card, bot->HaveISeenThisCard(card)});
            return C(Nine, He);
        };
        bot->RequestDecision();
        EXPECT_EQ(answers, c.asked) << c.name;
    }
    EXPECT_EQ(log.Warnings(), 0);
}

TEST_F(BotBaseTest, HandCopyIsMadeOncePerSeatAndRoundAndResetClearsTheMemory) {
    Hand(2, {C(Nine, Sp), C(Two, Di)});
    Table({}, 2, {});
    // With no choice set the probe answers by itself. The answer is not played, so the record
    // still holds both cards afterwards.
    bot->RequestDecision();
    ASSERT_TRUE(bot->PlayerCards[2]);
    // Compares the pointers: the seat's entry and MyCards are one and the same vector.
    EXPECT_EQ(bot->PlayerCards[2], bot->MyCards);

    dm->Data->PlayerCards(2)->push_back(C(Ace, Cl));  // the record changes behind the bot's back
    Table({}, 2, {});
    bot->RequestDecision();
    EXPECT_EQ(bot->PlayerCards[2]->size(), 2u) << "the copy is not taken again";

    bot->SmartValue[C(Nine, Sp)] = 3;
    bot->HasPlayerThisSuit.Set(1, Suits::Spades, true);
    bot->HintSuits[1] = Cl;
    // Holds a reference of its own, so the vector outlives the reset and can be checked for being
    // emptied as well as released.
    auto oldCopy = bot->PlayerCards[2];
    const auto played = bot->AllPlayedCards;
    bot->ResetRoundData();
    EXPECT_TRUE(bot->SmartValue.empty());
    EXPECT_TRUE(bot->HasPlayerThisSuit.Empty());
    EXPECT_EQ(bot->HintSuits[1], No);
    for (const auto& copy : bot->PlayerCards) EXPECT_FALSE(copy);
    EXPECT_TRUE(oldCopy->empty()) << "the dropped copy is emptied too";
    EXPECT_EQ(bot->AllPlayedCards, played) << "rebuilt at every use, so left alone";

    bot->RequestDecision();
    // The two dealt cards and the Ace of Clubs added behind the first copy make three.
    EXPECT_EQ(bot->PlayerCards[2]->size(), 3u) << "a new round takes a new copy";
}

TEST_F(BotBaseTest, AMissingOrUnheldChoiceIsReplacedByTheCheapestLegalCard) {
    struct Case {
        const char* name;
        std::function<std::uint8_t()> choice;
    };
    // 255 and a card not in the hand are handled alike. No suit has been led, so all three cards
    // are legal, and the Three of Diamonds is cheapest: the King of Spades ranks higher and the
    // Two of Hearts carries the trump bonus.
    const std::vector<Case> cases = {
        {"no card", [] { return std::uint8_t{255}; }},
        {"a card the seat does not hold", [] { return C(Ace, Sp); }},
    };
    for (const auto& c : cases) {
        raised.clear();
        // Cleared for each case, because the expected count of one warning is per decision.
        log.Clear();
        Hand(1, {C(King, Sp), C(Three, Di), C(Two, He)});
        Table({}, 1, {});
        bot->choose = c.choice;
        bot->RequestDecision();
        EXPECT_EQ(raised, (Cards{C(Three, Di)})) << c.name;
        EXPECT_EQ(log.Warnings("can't play; playing a legal card"), 1) << c.name;
    }

    // Nothing to play at all: the error is logged and the empty answer passed on.
    raised.clear();
    Hand(1, {});
    // Without this the bot would keep its copy of the three cards from the last case and still
    // find something to play.
    bot->ResetRoundData();
    bot->choose = nullptr;
    bot->RequestDecision();
    EXPECT_EQ(raised, (Cards{255}));
    EXPECT_GE(log.Errors("no card to play"), 1);
}

// Each of the three calls logs one error and returns without an answer: a decision and a played
// card with no data manager, then a decision for a seat number outside 0..3.
TEST_F(BotBaseTest, WithoutADataManagerOrTurnSeatNothingIsRaised) {
    bot->DataManager = nullptr;
    bot->RequestDecision();
    bot->CardHasBeenPlayed(C(Two, Sp));
    bot->DataManager = dm;
    dm->SetCurrentTurnPlayer(4);
    bot->RequestDecision();
    EXPECT_TRUE(raised.empty());
    EXPECT_EQ(log.Errors(), 3);
}

// The same position is decided twice, first with DebugMode untouched and then switched on, so the
// flag alone explains the difference in the log.
TEST_F(BotBaseTest, DebugModeGatesTheBotLog) {
    Hand(1, {C(King, Sp)});
    Table({}, 1, {});
    bot->RequestDecision();
    EXPECT_FALSE(log.Has("Playing rule base for turn"));
    bot->DebugMode = true;
    bot->RequestDecision();
    EXPECT_TRUE(log.Has("Playing rule base for turn 0 1"));
}

}  // namespace
