/*
 * Feeds serialized records to ShelemRecordCheck::Decode and checks that it refuses those no real
 * game could produce, with a fitting reason. A believable record from the middle of a round is the
 * base, and each case changes one thing in it, so the refusal can be tied to that change. The
 * rules passed along hold a deck configuration and a number; the last part compares what the
 * 52-card and the joker rules accept.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/rules/GameConfigurationJoker.h"
#include "core/rules/GameConfigurationNormal.h"
#include "modes/shelem/ShelemRecordCheck.h"

namespace {

using Shelem::ProtectedData;
using Shelem::ShelemRecordCheck;

// Seat 1 to play in the fourth trick of a 52-card round: seats 0 and 1 hold 9 cards, seats 2 and
// 3 have played to the trick and hold 8; the contract holder's 4 discards are the pool.
ProtectedData MidRound() {
    ProtectedData d;
    // Cards are handed out in rising order so that none repeats: hands 0 to 33, pool 34 to 37, the
    // current trick 38 and 39, the last trick 40 to 43. The eight left over, 44 to 51, account for
    // the first two tricks, which the record doesn't hold.
    std::uint8_t next = 0;
    auto take = [&](int n) {
        std::vector<std::uint8_t> cards;
        for (int i = 0; i < n; ++i) cards.push_back(next++);
        return cards;
    };
    d.player1Cards = take(9);
    d.player2Cards = take(9);
    d.player3Cards = take(8);
    d.player4Cards = take(8);
    d.poolOfCards = take(4);
    d.player3PlayedCard = next++;
    d.player4PlayedCard = next++;
    d.player1LastTrick = next++;
    d.player2LastTrick = next++;
    d.player3LastTrick = next++;
    d.player4LastTrick = next++;
    d.CurrentTurnPlayerId = 1;
    d.SetGameState(GameState::TurnSelectingCard);
    d.player1Bid = 24;  // passed after bidding 120
    d.player2Bid = 18;
    // The other three bids are pass bytes, 18 being a pass without a bid, so seat 2 is the
    // contract holder.
    d.player3Bid = 125;
    d.player4Bid = 18;
    d.Team1Score = 35;
    d.Team2Score = 20;
    d.TotalScoreTeam1 = 250;
    d.TotalScoreTeam2 = -240;
    return d;
}

TEST(ShelemRecordCheck, RefusesEachKindOfImpossibleRecord) {
    const GameConfigurationNormal normal;
    const GameConfigurationJoker joker;
    const ShelemRecordCheck::Rules rules{&normal, 1165};
    std::string why;
    // The unchanged base must pass first, or the refusals below would prove nothing.
    ASSERT_TRUE(ShelemRecordCheck::Decode(MidRound().Serialize(), rules, why)) << why;

    struct Case {
        const char* what;
        std::function<void(ProtectedData&)> forge;
        std::string reason;  // a part of the refusal's reason
    };
    // The hand of 13 keeps its own 0 to 8 and adds 48 to 51, which lie nowhere else in the record,
    // so the count is wrong but no card appears twice.
    const std::vector<Case> cases{
        {"a card in two hands", [](ProtectedData& d) { d.player2Cards[0] = d.player1Cards[0]; }, "twice"},
        {"a card twice in the pool", [](ProtectedData& d) { d.poolOfCards[1] = d.poolOfCards[0]; }, "twice"},
        {"a played card still in a hand", [](ProtectedData& d) { d.player3PlayedCard = d.player2Cards[3]; }, "twice"},
        {"a last trick card twice", [](ProtectedData& d) { d.player1LastTrick = d.player2LastTrick; }, "last trick"},
        {"a joker at a 52-card table", [](ProtectedData& d) { d.player1Cards[0] = 52; }, "deck"},
        {"a hand of 13", [](ProtectedData& d) { d.player1Cards = {0, 1, 2, 3, 4, 5, 6, 7, 8, 50, 51, 49, 48}; }, "13 cards"},
        {"hands of 9 and 6 in card play", [](ProtectedData& d) { d.player4Cards.resize(6); }, "during card play"},
        {"no turn seat during card play", [](ProtectedData& d) { d.CurrentTurnPlayerId = 4; }, "turn"},
        {"a bid between the steps", [](ProtectedData& d) { d.player3Bid = 127; }, "bid byte"},
        {"a bid above Super Shelem", [](ProtectedData& d) { d.player3Bid = 175; }, "bid byte"},
        {"more round points than a round has", [](ProtectedData& d) { d.Team1Score = 150; }, "round points"},
        {"a total past the end", [](ProtectedData& d) { d.TotalScoreTeam1 = 2000000000; }, "totals"},
        {"a lead no game reaches", [](ProtectedData& d) { d.TotalScoreTeam2 = -2000; }, "totals"},
    };
    for (const auto& c : cases) {
        ProtectedData d = MidRound();
        c.forge(d);
        // Cleared so that a reason left by the previous case can't satisfy the search below.
        why.clear();
        EXPECT_FALSE(ShelemRecordCheck::Decode(d.Serialize(), rules, why)) << c.what;
        EXPECT_NE(why.find(c.reason), std::string::npos) << c.what << ": " << why;
    }

    auto bytes = MidRound().Serialize();
    bytes.push_back(0);
    EXPECT_FALSE(ShelemRecordCheck::Decode(bytes, rules, why));
    EXPECT_NE(why.find("after the record"), std::string::npos) << why;
    // Takes off the added byte and four more, which is the whole of TotalScoreTeam2 at the
    // record's end.
    bytes.resize(bytes.size() - 5);
    EXPECT_FALSE(ShelemRecordCheck::Decode(bytes, rules, why)) << "cut short";

    // The joker table has its jokers; its contract holder holds 18 before the discard.
    ProtectedData withJoker = MidRound();
    // A joker in this same place was refused above under the 52-card rules.
    withJoker.player1Cards[0] = 53;
    EXPECT_TRUE(ShelemRecordCheck::Decode(withJoker.Serialize(), {&joker, 2400}, why)) << why;
    ProtectedData widow;
    // Twelve dealt cards and a widow of six make 18. With a widow of four the hand ends at 12 + 4
    // = 16, so the same bytes fail under the first rules.
    for (std::uint8_t c = 0; c < 18; ++c) widow.player3Cards.push_back(c);
    widow.SetGameState(GameState::WaitForLeader);
    EXPECT_TRUE(ShelemRecordCheck::Decode(widow.Serialize(), {&joker, 2400}, why)) << why;
    EXPECT_FALSE(ShelemRecordCheck::Decode(widow.Serialize(), rules, why)) << "18 cards with a widow of 4";
}

}  // namespace
