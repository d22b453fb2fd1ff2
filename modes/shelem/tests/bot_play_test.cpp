/*
 * Checks which card the rule-based Shelem bot plays, and the facts it reasons from, in tables of
 * small made-up positions. A row usually runs the same way: Round sets the contract and clears the
 * bot's memory, Knows adds what it has learned about other seats, Hand and Table lay out the
 * cards, and Decide returns the chosen card. Some tests instead fill the bot's fields and call one
 * of its methods directly, to pin down a rule apart from the full decision. Seat 0 holds the
 * contract throughout, so seat 2 is its partner and seats 1 and 3 defend.
 */
#include <map>
#include <string>
#include <vector>

#include "modes/shelem/tests/bot_test_rig.h"

namespace {

using namespace bot_rig;

// Cards no scenario hand uses: the contract holder's discards at the head of the pool.
const Cards kDiscards{C(Eight, Cl), C(Nine, Cl), C(Jack, Cl), C(Queen, Cl)};

// Rows of a table share one bot, so a row must call Round before it adds knowledge or hints;
// otherwise suits learned in an earlier row would still steer the next decision.
class PlayBotTest : public ShelemBotRig {
protected:
    // Seat 0 holds the contract at 120; the bot's memory starts empty.
    void Round(Suits trump = He, GameMode mode = GameMode::Normal) {
        Contract(0, 120);
        Play(trump, mode);
        bot->ResetRoundData();
    }
    // An entry has three states: true for a seat seen to hold the suit, false for a seat known to
    // be void, and unset for nothing known. Tests that need the unknown state simply make no call.
    void Knows(int seat, Suits suit, bool has) { bot->HasPlayerThisSuit.Set(seat, suit, has); }
};

// One position with an unfinished trick. The cards lie in playing order from the leader, so their
// number fixes the bot's place: after a lead by seat 0, one card puts seat 1 to play and three
// cards put seat 3 to play.
struct TrickCase {
    const char* name;
    Cards hand;
    Cards trick;  // led by seat 0 (the contract holder) unless a case says otherwise
    std::uint8_t expected;
    std::vector<std::pair<int, Suits>> voids{};  // seats known not to follow a suit
};

// ---------------------------------------------------------------- second place

TEST_F(PlayBotTest, SecondPlaceRightOfTheContractHolder) {
    // The bot is seat 1, its partner seat 3 plays last, and Hearts are trumps. Many rows come in
    // pairs that differ in one fact. King and Six of Spades over a led Four give the King, but
    // with the Eight added the Six is played. Likewise the Jack goes up from three Spades and
    // waits with four; the Two of Diamonds is not counted, as it is of another suit.
    const std::vector<TrickCase> cases = {
        {"Ten thrown on a led Seven", {C(Ten, Sp), C(Three, Sp), C(Four, Di)}, {C(Seven, Sp)}, C(Ten, Sp)},
        {"Ten thrown on a led Nine", {C(Ten, Sp), C(Three, Sp), C(Four, Di)}, {C(Nine, Sp)}, C(Ten, Sp)},
        {"no Ten on a led Five", {C(Ten, Sp), C(Three, Sp), C(Four, Di)}, {C(Five, Sp)}, C(Three, Sp)},
        {"no Ten when the partner can't follow", {C(Ten, Sp), C(Three, Sp), C(Four, Di)}, {C(Seven, Sp)}, C(Three, Sp),
         {{3, Sp}}},
        {"no Ten on the best card", {C(Ten, Sp), C(Three, Sp), C(Four, Di)}, {C(Ace, Sp)}, C(Three, Sp)},
        {"King with one low card over a Four", {C(King, Sp), C(Six, Sp), C(Two, Di)}, {C(Four, Sp)}, C(King, Sp)},
        {"King with two low cards waits", {C(King, Sp), C(Eight, Sp), C(Six, Sp), C(Two, Di)}, {C(Four, Sp)}, C(Six, Sp)},
        {"Jack goes with up to three cards", {C(Jack, Sp), C(Eight, Sp), C(Six, Sp), C(Two, Di)}, {C(Four, Sp)}, C(Jack, Sp)},
        {"Jack waits with four cards", {C(Jack, Sp), C(Nine, Sp), C(Eight, Sp), C(Six, Sp)}, {C(Four, Sp)}, C(Six, Sp)},
        {"Queen does not climb over a led King", {C(Queen, Sp), C(Six, Sp)}, {C(King, Sp)}, C(Six, Sp)},
        {"the best card is played at once", {C(Ace, Sp), C(Eight, Sp), C(Six, Sp), C(Two, Di)}, {C(Four, Sp)}, C(Ace, Sp)},
        {"void: the lowest card that wins, a trump", {C(Two, He), C(Three, He), C(King, Di), C(Two, Di)}, {C(Seven, Sp)},
         C(Two, He)},
        {"void without trumps: a side Ten for the partner", {C(Ten, Di), C(Three, Di)}, {C(Seven, Sp)}, C(Ten, Di)},
    };
    for (const auto& c : cases) {
        Round();
        for (auto [s, suit] : c.voids) Knows(s, suit, false);
        Hand(1, c.hand);
        // The completed tricks are empty, so the pool holds only the discards and the trick on the
        // table.
        Table(kDiscards, {}, 0, c.trick);
        EXPECT_EQ(Decide(), c.expected) << c.name;
    }
    // The right card is not enough: no row may have made the rig log a warning on the way.
    EXPECT_EQ(log.Warnings(), 0);
}

// ---------------------------------------------------------------- third place

TEST_F(PlayBotTest, ThirdPlace) {
    // The seat varies here, so a row can put the bot beside the contract holder (seat 2) or
    // against it (seat 1). ownHint is the suit the bot has already signalled to its partner, with
    // No for none.
    struct Case {
        const char* name;
        int seat;  // the bot; the trick was led two seats before it
        Cards hand;
        Cards trick;
        std::uint8_t expected;
        GameMode mode = GameMode::Normal;
        std::map<std::pair<int, Suits>, bool> knows{};
        Suits ownHint = No;
    };
    // The first two rows share hand and trick and differ only in the hint. The partner's Ace of
    // Diamonds is winning and the bot has no Diamonds, so it first signals Clubs with the Four;
    // once Clubs are on record as its hint, it gives the Ten for points instead. In the seat 1
    // rows the partner is seat 3, the contract holder has played second and seat 2 is still to
    // come, which is why that seat's trumps matter.
    const std::vector<Case> cases = {
        {"partner's Ace wins: the hint card of the highest side suit", 2,
         {C(King, Cl), C(Ten, Cl), C(Four, Cl), C(Two, Sp), C(Three, He)}, {C(Ace, Di), C(Three, Di)}, C(Four, Cl)},
        {"with a hint already given, a point card for the partner", 2,
         {C(King, Cl), C(Ten, Cl), C(Four, Cl), C(Two, Sp), C(Three, He)}, {C(Ace, Di), C(Three, Di)}, C(Ten, Cl),
         GameMode::Normal, {}, Cl},
        {"following the partner's winning Ace with the Ten", 2, {C(Ten, Di), C(Seven, Di), C(Two, Sp)},
         {C(Ace, Di), C(Three, Di)}, C(Ten, Di)},
        {"a defender feeds the partner's Ace", 1, {C(Ten, Di), C(Seven, Di), C(Two, Sp)}, {C(Ace, Di), C(Two, Cl)},
         C(Ten, Di)},
        {"no feeding when the next seat trumps and the contract holder is void", 1,
         {C(Ten, Di), C(Seven, Di), C(Two, Sp)}, {C(Ace, Di), C(Two, Cl)}, C(Seven, Di), GameMode::Normal,
         {{{2, He}, true}, {{0, Di}, false}}},
        {"Naras: both opponents void, the top card goes", 2, {C(King, Di), C(Nine, Di), C(Three, Di)},
         {C(Two, Di), C(Seven, Cl)}, C(Three, Di), GameMode::Naras, {{{1, Di}, false}, {{3, Di}, false}}},
        {"partner may lose: overtake by two", 2, {C(King, Sp), C(Ten, Sp), C(Three, Sp)}, {C(Nine, Sp), C(Queen, Sp)},
         C(King, Sp)},
        {"a Ten that is not the best is kept back", 2, {C(Ten, Sp), C(Three, Sp)}, {C(Four, Sp), C(Nine, Sp)},
         C(Three, Sp)},
        {"void: a trump over both", 2, {C(Two, He), C(Five, Di)}, {C(Nine, Sp), C(Queen, Sp)}, C(Two, He)},
        {"void, the opponent trumped higher: the cheapest card", 2, {C(Two, He), C(Five, Di)},
         {C(Nine, Sp), C(King, He)}, C(Five, Di)},
    };
    for (const auto& c : cases) {
        // Only the Normal mode has a trump suit; the other modes get No.
        Round(c.mode == GameMode::Normal ? He : No, c.mode);
        for (const auto& [key, has] : c.knows) Knows(key.first, key.second, has);
        // Written for every row, also when it is No, so that a hint from the row before cannot
        // decide this one.
        bot->HintSuits[c.seat] = c.ownHint;
        Hand(c.seat, c.hand);
        // Two seats back is the partner: seat 2 gets a trick led by seat 0, and seat 1 one led by
        // seat 3.
        Table(kDiscards, {}, (c.seat + 2) % 4, c.trick);
        EXPECT_EQ(Decide(), c.expected) << c.name;
    }
}

// ---------------------------------------------------------------- last place

TEST_F(PlayBotTest, LastPlaceDefender) {
    // The bot is seat 3 and its partner is seat 1, so the middle card of each trick is the
    // partner's. In Three, King, Four the King is the partner's and the bot adds its Ten; in King,
    // Three, Four the King is the contract holder's and the bot takes it with the Ace. Nothing can
    // follow the bot's card, so beating the cards shown wins the trick: over a led Nine the Jack
    // is enough and the Queen is saved.
    const std::vector<TrickCase> cases = {
        {"partner winning: the Ten", {C(Ten, Sp), C(Six, Sp), C(Two, Di)}, {C(Three, Sp), C(King, Sp), C(Four, Sp)},
         C(Ten, Sp)},
        {"partner winning, no point card: the lowest", {C(Eight, Sp), C(Six, Sp), C(Two, Di)},
         {C(Three, Sp), C(King, Sp), C(Four, Sp)}, C(Six, Sp)},
        {"an opponent's King wins: the Ace", {C(Ace, Sp), C(Six, Sp), C(Two, Di)},
         {C(King, Sp), C(Three, Sp), C(Four, Sp)}, C(Ace, Sp)},
        {"a point card that wins", {C(Ten, Sp), C(Six, Sp)}, {C(Nine, Sp), C(Three, Sp), C(Four, Sp)}, C(Ten, Sp)},
        {"the lowest card that wins", {C(Jack, Sp), C(Queen, Sp), C(Six, Sp)}, {C(Nine, Sp), C(Three, Sp), C(Four, Sp)},
         C(Jack, Sp)},
        {"void: the lowest trump wins", {C(Two, He), C(Nine, He), C(Three, Di)}, {C(Nine, Sp), C(Three, Sp), C(Four, Sp)},
         C(Two, He)},
        {"can't win: the lowest of the suit", {C(Jack, Sp), C(Six, Sp)}, {C(Ace, Sp), C(Three, Sp), C(Four, Sp)},
         C(Six, Sp)},
    };
    for (const auto& c : cases) {
        Round();
        Hand(3, c.hand);
        Table(kDiscards, {}, 0, c.trick);
        EXPECT_EQ(Decide(), c.expected) << c.name;
    }
}

// The partner wins and the defender can't follow: an Ace of a suit the contract holder lacks is
// thrown (the first in hand order when several are), any other Ace is kept.
TEST_F(PlayBotTest, LastPlaceDefenderThrowsAnAceTheHolderCannotTake) {
    // holderVoid lists the suits seat 0 is known not to have. An Ace in one of them can no longer
    // win a trick from the holder by being followed, so its points go to the partner's trick now.
    struct Case {
        const char* name;
        Cards hand;
        std::vector<Suits> holderVoid;
        std::uint8_t expected;
    };
    // The two rows with both Aces useless hold the same cards in a different order, and the
    // expected card changes with it. That pins the tie-break to hand order rather than to suit.
    const std::vector<Case> cases = {
        {"the Ace of the holder's void suit", {C(Ace, Di), C(Two, Cl), C(Three, Cl)}, {Di}, C(Ace, Di)},
        {"an Ace the holder can still take stays", {C(Ace, Cl), C(Two, Di)}, {Di}, C(Two, Di)},
        {"no Ace: the lowest card", {C(Three, Cl), C(Two, Di)}, {Di}, C(Two, Di)},
        {"two such Aces: the first in hand order", {C(Ace, Cl), C(Ace, Di), C(Three, He)}, {Di, Cl}, C(Ace, Cl)},
        {"two such Aces, the other order", {C(Ace, Di), C(Ace, Cl), C(Three, He)}, {Di, Cl}, C(Ace, Di)},
        {"one of two Aces qualifies", {C(Ace, Cl), C(Ace, Di), C(Three, He)}, {Di}, C(Ace, Di)},
    };
    for (const auto& c : cases) {
        Round();
        for (Suits s : c.holderVoid) Knows(0, s, false);
        Hand(3, c.hand);
        // The same trick serves each row: seat 1, the partner, wins with the King of Spades, and
        // no hand above has a Spade, so the bot is free to throw any suit.
        Table(kDiscards, {}, 0, {C(Three, Sp), C(King, Sp), C(Four, Sp)});
        EXPECT_EQ(Decide(), c.expected) << c.name;
    }
    EXPECT_EQ(log.Errors(), 0);
}

// ---------------------------------------------------------------- lead

TEST_F(PlayBotTest, LeadScenarios) {
    // The bot leads in these rows, so there is no current trick. trumpShown and knows both fill
    // the same memory; the first is a short form for seats seen with a Heart.
    struct Case {
        const char* name;
        bool joker;
        int seat;
        Cards hand;
        Cards tricks;  // completed tricks after the discards
        std::uint8_t expected;
        std::vector<int> trumpShown{};  // seats seen playing a trump
        std::map<std::pair<int, Suits>, bool> knows{};
        Suits partnerHint = No;
    };
    // Eight Hearts and a lone side card. With the two Hearts of twoTrumpsPlayed gone, 13 - 8 - 2
    // leaves three unseen: the Ace, the Jack and the Five. The three rows that use this hand
    // differ only in who has shown a trump, and that alone moves the lead between a high trump, a
    // lower one and the Three of Diamonds.
    const Cards eightTrumps{C(King, He), C(Queen, He), C(Ten, He), C(Nine, He), C(Eight, He),
                            C(Seven, He), C(Six, He), C(Four, He), C(Three, Di)};
    // A whole trick of four cards, so that the lead is no longer the first of the round and the
    // first-lead rules do not apply.
    const Cards twoTrumpsPlayed{C(Two, He), C(Three, He), C(Two, Sp), C(Three, Sp)};
    const std::vector<Case> cases = {
        {"first lead: the highest trump that is no point card", false, 0,
         {C(King, He), C(Ten, He), C(Five, He), C(Ace, Sp), C(Two, Di)}, {}, C(King, He)},
        {"first lead: the trump Ace", false, 0, {C(Ace, He), C(King, He), C(Two, Di)}, {}, C(Ace, He)},
        {"first lead: only point trumps, the lowest", false, 0, {C(Ten, He), C(Five, He), C(Ace, Sp)}, {}, C(Five, He)},
        {"first lead skips the jokers", true, 0, {JR, C(King, He), C(Two, Di)}, {}, C(King, He)},
        {"trump code 1100: the top trump that is no point card", false, 0, eightTrumps, twoTrumpsPlayed, C(King, He),
         {0, 1}},
        {"trump code 1111: the lowest trump climbs its run", false, 0, eightTrumps, twoTrumpsPlayed, C(Nine, He),
         {0, 1, 2, 3}},
        {"trump code 1010: no trump lead, the lowest side card", false, 0, eightTrumps, twoTrumpsPlayed, C(Three, Di),
         {0, 2}},
        {"defender: a best card first", false, 1, {C(Ace, Di), C(Seven, Cl), C(Two, He)}, twoTrumpsPlayed, C(Ace, Di)},
        {"defender: a suit the contract holder has shown", false, 1, {C(King, Di), C(Seven, Cl), C(Four, Cl), C(Two, He)},
         twoTrumpsPlayed, C(Four, Cl), {}, {{{0, Cl}, true}}},
        {"leader's partner: the partner's hint suit with the run climb", false, 2,
         {C(Nine, Di), C(Five, Di), C(Ten, Di), C(Jack, Di), C(Three, Cl)}, twoTrumpsPlayed, C(Jack, Di), {}, {}, Di},
    };
    for (const auto& c : cases) {
        // Sets the rig up again for a game with or without jokers; it must come before Round,
        // which works on that game.
        Make(c.joker);
        Round();
        for (int s : c.trumpShown) Knows(s, He, true);
        for (const auto& [key, has] : c.knows) Knows(key.first, key.second, has);
        // Seat 0 is the partner of seat 2, so the hint matters in the last row, where seat 2 leads
        // Diamonds for it.
        bot->HintSuits[0] = c.partnerHint;
        Hand(c.seat, c.hand);
        Cards discards = kDiscards;
        // A joker game has six discards instead of four. With four, the head of the pool would be
        // too short for the bot to recognise the first lead.
        if (c.joker) discards.insert(discards.end(), {C(Seven, Di), C(Eight, Di)});
        Table(discards, c.tricks, c.seat, {});
        EXPECT_EQ(Decide(), c.expected) << c.name;
    }
    EXPECT_EQ(log.Warnings(), 0);
}

// Tests the choice to lead trumps by itself, with the code it was looked up by. The code has four
// digits, starting at the bot and going round in seat order, with 1 for a seat that has shown a
// trump. For the partner at seat 2 the digits stand for seats 2, 3, 0 and 1, so shown seats 2, 3
// and 1 give 1101. Leading zeros vanish in the number, so 0111 is 111.
TEST_F(PlayBotTest, TrumpLeadCodes) {
    struct Case {
        const char* name;
        int relation;  // 0 the contract holder, 1 right of it, 2 its partner
        bool joker;
        int mine, played;  // trumps in the bot's hand and in completed tricks
        std::vector<int> shown;  // seats known to have played a trump
        bool expected;
        int code;
    };
    // The unseen trumps are the suit less the bot's own and the played ones: 13 - 4 - 2 = 7, or 13
    // - 8 - 2 = 3. Jokers count as trumps, which the two 1011 rows with five trumps show: 15 - 5 -
    // 4 = 6 says no, while 13 - 5 - 4 = 4 says yes.
    const std::vector<Case> cases = {
        {"holder 4 trumps, 7 unseen, 1111", 0, false, 4, 2, {0, 1, 2, 3}, true, 1111},
        {"holder 4 trumps, 7 unseen, 1011", 0, false, 4, 2, {0, 2, 3}, false, 1011},
        {"holder 4 trumps, 7 unseen, nothing known", 0, false, 4, 2, {}, false, 0},
        {"holder 8 trumps, 3 unseen, 1001", 0, false, 8, 2, {0, 3}, true, 1001},
        {"holder 8 trumps, 3 unseen, 1100", 0, false, 8, 2, {0, 1}, true, 1100},
        {"holder 8 trumps, 3 unseen, 1010", 0, false, 8, 2, {0, 2}, false, 1010},
        {"holder 8 trumps, 3 unseen, 1000", 0, false, 8, 2, {0}, false, 1000},
        {"holder 8 trumps, 3 unseen, nothing known", 0, false, 8, 2, {}, true, 0},
        {"holder 8 trumps, 3 unseen, 0111 has no entry", 0, false, 8, 2, {1, 2, 3}, false, 111},
        {"partner 2 trumps, 9 unseen, 1001", 2, false, 2, 2, {2, 1}, false, 1001},
        {"partner 2 trumps, 9 unseen, 1101", 2, false, 2, 2, {2, 3, 1}, true, 1101},
        {"partner 2 trumps, 9 unseen, 1110", 2, false, 2, 2, {2, 3, 0}, true, 1110},
        {"joker game: 15 trumps, holder 5 of 6 unseen, 1011", 0, true, 5, 4, {0, 2, 3}, false, 1011},
        {"plain game: holder 5, 4 unseen, 1011", 0, false, 5, 4, {0, 2, 3}, true, 1011},
        {"no trump in hand", 0, false, 0, 2, {0, 1, 2, 3}, false, -1},
        {"a defender never leads trump", 1, false, 4, 2, {0, 1, 2, 3}, false, -1},
    };
    const Cards hearts{C(Ace, He), C(King, He), C(Queen, He), C(Jack, He), C(Ten, He), C(Nine, He), C(Eight, He),
                       C(Seven, He), C(Six, He), C(Five, He), C(Four, He), C(Three, He), C(Two, He)};
    for (const auto& c : cases) {
        Round();
        for (int s : c.shown) Knows(s, He, true);
        // ShouldPlayHokm is called without Decide, so the fields describing seat, role, hand and
        // played cards are filled in by hand.
        bot->my_id = c.relation;  // the contract holder is seat 0
        bot->RelativePositionToLeader = c.relation;
        bot->WithJoker = c.joker;
        // The bot's trumps come from the top of the list and the played ones from its bottom, so
        // they cannot overlap while the two counts add up to 13 or less.
        bot->MyCards = std::make_shared<Cards>(hearts.begin(), hearts.begin() + c.mine);
        // A side card keeps the hand from being empty in the row without trumps.
        bot->MyCards->push_back(C(Two, Sp));
        bot->AllPlayedCards = Cards(hearts.end() - c.played, hearts.end());
        // A marker outside the possible codes. Rows that expect -1 prove that the method answered
        // before it worked out a code, as it does for a defender or a hand with no trump.
        bot->HokmCode = -1;
        EXPECT_EQ(bot->ShouldPlayHokm(), c.expected) << c.name;
        EXPECT_EQ(bot->HokmCode, c.code) << c.name;
    }
}

// ---------------------------------------------------------------- smart values

TEST_F(PlayBotTest, SmartValuesClimbOverSeenHonoursAndSinkTheHoldersVoidSuits) {
    // expected lists cards with their exact value after the decision; absent lists cards that must
    // have no entry in SmartValue at all, which is different from having an ordinary value.
    struct Case {
        const char* name;
        GameMode mode;
        Cards hand;
        Cards tricks;
        Cards trick;  // current trick, led by seat 0
        std::map<std::uint8_t, int> expected;
        std::vector<std::uint8_t> absent;
        std::vector<Suits> holderVoid{};
    };
    // A climbing card takes the value of the highest honour it passes, and the honours passed drop
    // by one each. With Jack and Queen seen, the Ten goes from 9 to 11, the Jack to 9 and the
    // Queen to 10. The run must be unbroken: a Queen in hand with the Jack unseen leaves the Ten
    // at 9. Sinking subtracts 50 from plain cards of a suit the holder lacks, so the Queen becomes
    // 11 - 50 = -39 and a Two 1 - 50 = -49.
    const std::vector<Case> cases = {
        {"Ten climbs over Jack and Queen", GameMode::Normal, {C(Ten, He), C(Four, Di)},
         {C(Jack, He), C(Queen, He), C(Two, He), C(Three, He)}, {C(Seven, Di)},
         {{C(Ten, He), 11}, {C(Jack, He), 9}, {C(Queen, He), 10}}, {C(King, He)}},
        {"a Queen in the current trick is not seen yet", GameMode::Normal, {C(Ten, He), C(Four, He)},
         {C(Jack, He), C(Two, Di), C(Three, Di), C(Four, Di)}, {C(Queen, He)},
         {{C(Ten, He), 10}, {C(Jack, He), 9}}, {C(Queen, He)}},
        {"an honour held by the bot counts as seen", GameMode::Normal, {C(Ten, He), C(Jack, He), C(Two, Di)}, {},
         {C(Seven, Di)}, {{C(Ten, He), 10}, {C(Jack, He), 9}}, {C(Queen, He)}},
        {"Naras: the Five climbs over the Four", GameMode::Naras, {C(Five, Cl), C(Two, Di)},
         {C(Four, Cl), C(Five, Di), C(Six, Di), C(Seven, Di)}, {C(Eight, Sp)}, {{C(Five, Cl), 11}, {C(Four, Cl), 10}},
         {C(Three, Cl)}},
        {"AceNaras: over Four and Three", GameMode::AceNaras, {C(Five, Cl), C(Two, Di)},
         {C(Four, Cl), C(Three, Cl), C(Six, Di), C(Seven, Di)}, {C(Eight, Sp)},
         {{C(Five, Cl), 11}, {C(Four, Cl), 9}, {C(Three, Cl), 10}}, {C(Two, Cl)}},
        {"holder void in Diamonds: the bot's plain Diamonds sink by 50", GameMode::Normal,
         {C(Queen, Di), C(Ten, Di), C(Two, Cl)}, {}, {C(Seven, Sp)}, {{C(Queen, Di), -39}, {C(Ten, Di), 9}},
         {C(Two, Cl)}, {Di}},
        {"holder void in two suits: Aces and jokers keep their worth", GameMode::Normal,
         {C(Queen, Di), C(Ace, Di), C(Ten, Di), C(Two, Cl), C(Four, He), Card::JokerValueR}, {}, {C(Seven, Sp)},
         {{C(Queen, Di), -39}, {C(Ten, Di), 9}, {C(Two, Cl), -49}}, {C(Ace, Di), C(Four, He), Card::JokerValueR},
         {Di, Cl}},
        {"Saras: no sinking", GameMode::Saras, {C(Queen, Di), C(Ten, Di), C(Two, Cl)}, {}, {C(Seven, Sp)},
         {{C(Ten, Di), 9}}, {C(Queen, Di)}, {Di}},
    };
    for (const auto& c : cases) {
        // Spades are trumps here, not the usual Hearts, which leaves the Hearts, Diamonds and
        // Clubs of the rows as side suits.
        Round(c.mode == GameMode::Normal ? Sp : No, c.mode);
        for (Suits s : c.holderVoid) Knows(0, s, false);
        Hand(1, c.hand);
        Table(kDiscards, c.tricks, 0, c.trick);
        // Called for the values it leaves in SmartValue; the chosen card does not matter here.
        Decide();
        for (auto [card, value] : c.expected) {
            // Stops the test when the entry is missing, before at() is asked for it.
            ASSERT_TRUE(bot->SmartValue.count(card)) << c.name << ": " << Card::GetDescription(card);
            EXPECT_EQ(bot->SmartValue.at(card), value) << c.name << ": " << Card::GetDescription(card);
        }
        for (std::uint8_t card : c.absent) EXPECT_FALSE(bot->SmartValue.count(card)) << c.name << ": " << Card::GetDescription(card);
        // Outside a decision the lists are searched instead of the masks: the same values.
        const CardValueTable decided = bot->SmartValue;
        bot->SmartValue.clear();
        bot->SetSmartValueForBot();
        // Goes through the card codes up to the joker's and compares presence as well as value, so
        // an entry that only one of the two ways produces is caught even if no row names that
        // card.
        for (int card = 0; card <= Card::JokerValueR; ++card) {
            const auto b = static_cast<std::uint8_t>(card);
            ASSERT_EQ(bot->SmartValue.count(b), decided.count(b)) << c.name << ": " << Card::GetDescription(b);
            if (decided.count(b)) {
                EXPECT_EQ(bot->SmartValue.at(b), decided.at(b)) << c.name << ": " << Card::GetDescription(b);
            }
        }
    }
}

// Shows the sinking at work in a lead by seat 1. With nothing known, the Two of Clubs is the
// lowest card. Once the holder is known to lack Diamonds, the Queen is worth 11 - 50 = -39 and
// falls below the Two, while the Ten keeps its value because it carries points.
TEST_F(PlayBotTest, ADefenderThrowsTheSunkSuitFirst) {
    for (bool known : {false, true}) {
        Round(Sp);
        if (known) Knows(0, Di, false);
        Hand(1, {C(Queen, Di), C(Ten, Di), C(Two, Cl)});
        Table(kDiscards, {C(Two, Sp), C(Three, Sp), C(Four, Sp), C(Five, Sp)}, 1, {});
        EXPECT_EQ(Decide(), known ? C(Queen, Di) : C(Two, Cl)) << "holder known void in Diamonds: " << known;
    }
}

// ---------------------------------------------------------------- point cards

TEST_F(PlayBotTest, PointCardToThrow) {
    // suit is the suit the thrown card must have, or No when the bot is free to discard. An
    // expected 255 means that no card is offered.
    struct Case {
        const char* name;
        GameMode mode;
        int relation;  // seat = relation, the contract holder is seat 0
        Cards hand;
        Suits suit;
        std::uint8_t expected;
        int defenderScore = 0;  // need = 165 - score - 120 + 5
        std::vector<Suits> holderVoid{};
    };
    // The three defender rows with Ace and Five differ only in score. By the formula they need 50,
    // 20 and 5 points, and the Ace is given only at 20. For the holder's partner the size of the
    // hand decides instead: four cards give the Ace, five keep it.
    const std::vector<Case> cases = {
        {"the Ten first", GameMode::Normal, 1, {C(Ace, Sp), C(Ten, Sp), C(Five, Sp)}, Sp, C(Ten, Sp)},
        {"a defender needing 50 keeps its Ace", GameMode::Normal, 1, {C(Ace, Sp), C(Five, Sp)}, Sp, C(Five, Sp)},
        {"a defender needing 20 gives its Ace", GameMode::Normal, 1, {C(Ace, Sp), C(Five, Sp)}, Sp, C(Ace, Sp), 30},
        {"a defender needing 5 keeps its Ace", GameMode::Normal, 1, {C(Ace, Sp), C(Five, Sp)}, Sp, C(Five, Sp), 45},
        {"the holder's partner with 4 cards gives its Ace", GameMode::Normal, 2,
         {C(Ace, Sp), C(Five, Sp), C(Two, Di), C(Three, Di)}, Sp, C(Ace, Sp)},
        {"the holder's partner with 5 cards keeps it", GameMode::Normal, 2,
         {C(Ace, Sp), C(Five, Sp), C(Two, Di), C(Three, Di), C(Four, Di)}, Sp, C(Five, Sp)},
        {"a useless Ace of a suit the holder lacks", GameMode::Normal, 1, {C(Ace, Di), C(Five, Sp), C(Two, Cl)}, No,
         C(Ace, Di), 0, {Di}},
        {"the holder has no useless Ace", GameMode::Normal, 0, {C(Ace, Di), C(Five, Sp)}, No, C(Five, Sp), 0, {Di}},
        {"Naras: the Ace before the Ten", GameMode::Naras, 1, {C(Ace, Sp), C(Ten, Sp), C(Five, Sp)}, Sp, C(Ace, Sp)},
        {"Saras: no useless Ace", GameMode::Saras, 1, {C(Ace, Di), C(Five, Sp)}, No, C(Five, Sp), 0, {Di}},
        {"AceNaras: the Ten", GameMode::AceNaras, 1, {C(Ace, Sp), C(Ten, Sp)}, Sp, C(Ten, Sp)},
        {"nothing to throw", GameMode::Normal, 1, {C(King, Sp), C(Two, Sp)}, Sp, 255},
        {"no suit never gives a trump", GameMode::Normal, 1, {C(Ten, He), C(Two, Sp)}, No, 255},
    };
    for (const auto& c : cases) {
        Round(c.mode == GameMode::Normal ? He : No, c.mode);
        for (Suits s : c.holderVoid) Knows(0, s, false);
        // Set in each row, zero included, so that the points of an earlier row do not change what
        // a defender still needs.
        dm->SetScore(1, c.defenderScore);
        Hand(c.relation, c.hand);
        // GiveMeSomethingFat is called directly, so the role, mode and hand it relies on are set
        // here rather than by a decision.
        bot->my_id = c.relation;
        bot->RelativePositionToLeader = c.relation;
        bot->LeaderId = 0;
        bot->CurrentMode = c.mode;
        bot->MyCards = std::make_shared<Cards>(c.hand);
        EXPECT_EQ(bot->GiveMeSomethingFat(c.suit, false, false), c.expected) << c.name;
    }
    // 165 - 30 - 120 + 5 = 20 for side 1. The 30 points do not count for side 0, which stays at
    // 50.
    dm->SetScore(1, 30);
    EXPECT_EQ(bot->HowMuchScoreToSuccess(1), 20);
    EXPECT_EQ(bot->HowMuchScoreToSuccess(0), 50);
}

// ---------------------------------------------------------------- round facts

TEST_F(PlayBotTest, PlayedCardsSplitIntoDiscardsCompletedTricksAndTheCurrentTrick) {
    Round();
    const Cards trick1{C(Two, Sp), C(Three, Sp), C(Four, Sp), C(Five, Sp)};
    // A pool that holds the discards and nothing else is what the bot takes for the first play of
    // the round.
    Table(kDiscards, {}, 0, {});
    EXPECT_TRUE(bot->IsItFirstPlay());
    // The pool now has 4 discards, 4 cards of a completed trick and 2 of the current one, and the
    // bot has to find both borders in it.
    Table(kDiscards, trick1, 0, {C(Six, Sp), C(Seven, Sp)});
    EXPECT_FALSE(bot->IsItFirstPlay());

    bot->RelativePositionToLeader = 0;
    bot->GetAllPlayedCards();
    EXPECT_EQ(bot->WidowCards, kDiscards) << "the contract holder knows its discards";
    EXPECT_EQ(bot->AllPlayedCards, trick1) << "the current trick is not counted";
    // As the holder's partner the bot may not know the discards, so WidowCards has to be emptied
    // again and not keep the four cards from the call before.
    bot->RelativePositionToLeader = 2;
    bot->GetAllPlayedCards();
    EXPECT_FALSE(bot->WidowCards);
    EXPECT_TRUE(bot->IsThereJoker() == false);
    Make(true);
    EXPECT_TRUE(bot->IsThereJoker());
}

TEST_F(PlayBotTest, TheKeptPlayedCardsFollowAPoolChangedUnderThem) {
    // Twenty completed cards, then the same pool with one byte changed: at the ends of the
    // compared words and in between, in the discards too. The lists must follow every change.
    Round();
    Cards tricks;
    // Plain codes 0 to 19 are enough, since only the splitting and copying of the pool is tested
    // and no card is chosen.
    for (int k = 0; k < 20; ++k) tricks.push_back(static_cast<std::uint8_t>(k));
    bot->RelativePositionToLeader = 0;
    // Positions 0 and 3 fall in the discards, the others in the completed tricks, up to the last
    // byte of the 24.
    for (std::size_t at : {0u, 3u, 4u, 7u, 8u, 11u, 12u, 15u, 16u, 19u, 20u, 23u}) {
        Table(kDiscards, tricks, 0, {});
        // Fills the kept lists from the unchanged pool first. Without this call the later one
        // would have no old result to reuse by mistake, and the test would prove nothing.
        bot->GetAllPlayedCards();
        ASSERT_EQ(bot->AllPlayedCards, tricks);
        Cards pool = kDiscards;
        pool.insert(pool.end(), tricks.begin(), tricks.end());
        pool[at] = C(Ace, He);
        // The new pool is as long as the old one, so only its contents can tell the bot that the
        // kept lists are out of date.
        dm->SetPoolOfCards(pool);
        bot->GetAllPlayedCards();
        EXPECT_EQ(*bot->WidowCards, Cards(pool.begin(), pool.begin() + 4)) << "changed at " << at;
        EXPECT_EQ(*bot->AllPlayedCards, Cards(pool.begin() + 4, pool.end())) << "changed at " << at;
    }
    // A new round's shorter pool replaces the list.
    Table(kDiscards, {}, 0, {});
    bot->GetAllPlayedCards();
    EXPECT_TRUE(bot->AllPlayedCards->empty());
}

TEST_F(PlayBotTest, TheHolderCountsItsDiscardsAsSeen) {
    // The holder discarded the Ace of Diamonds and leads its King: the best card left.
    Round();
    Hand(0, {C(King, Di), C(Two, Cl), C(Two, He)});
    const Cards discards{C(Ace, Di), C(Eight, Cl), C(Nine, Cl), C(Jack, Cl)};
    // The completed trick of Spades matters: on the first lead of the round the holder opens with
    // a trump, and the Two of Hearts would hide the choice of the King.
    Table(discards, {C(Three, Sp), C(Four, Sp), C(Five, Sp), C(Six, Sp)}, 0, {});
    bot->RelativePositionToLeader = 0;  // its own last decision
    EXPECT_EQ(Decide(), C(King, Di));
}

}  // namespace
