/*
 * Builds a plausible mid-hand Hokm record, then feeds altered copies of it, as bytes, to
 * HokmRecordCheck::Decode and expects a refusal with a fitting reason. MidHand is the base of the
 * accepted record and of the refused ones, so a change there must keep it valid.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "modes/hokm/HokmRecordCheck.h"

namespace {

using Hokm::HokmRecordCheck;
using Hokm::ProtectedData;

// Seat 2 to play in the sixth trick: seats 0 and 1 have played to it.
ProtectedData MidHand() {
    ProtectedData d;
    std::uint8_t next = 0;
    // Takes card values from one running counter, so no two places share a card. 7 + 7 + 8 + 8 in
    // hand plus 2 played makes 32, and the five finished tricks (3 + 2) account for the other 20
    // of 52.
    auto take = [&](int n) {
        std::vector<std::uint8_t> cards;
        for (int i = 0; i < n; ++i) cards.push_back(next++);
        return cards;
    };
    d.player1Cards = take(7);
    d.player2Cards = take(7);
    d.player3Cards = take(8);
    d.player4Cards = take(8);
    d.player1PlayedCard = next++;
    d.player2PlayedCard = next++;
    d.CurrentTurnPlayerId = 2;
    d.CurrentLeader = 1;
    d.SetGameState(GameState::TurnSelectingCard);
    d.SetCurrentTrump(Suits::Hearts);
    d.Team1Score = 3;
    d.Team2Score = 2;
    d.TotalScoreTeam1 = 6;
    d.TotalScoreTeam2 = 4;
    return d;
}

TEST(HokmRecordCheck, RefusesEachKindOfImpossibleRecord) {
    std::string why;
    ASSERT_TRUE(HokmRecordCheck::Decode(MidHand().Serialize(), 7, why)) << why;
    struct Case {
        const char* what;
        std::function<void(ProtectedData&)> forge;
        std::string reason;
    };
    const std::vector<Case> cases{
        {"a card in two hands", [](ProtectedData& d) { d.player4Cards[0] = d.player3Cards[0]; }, "twice"},
        {"a played card still in a hand", [](ProtectedData& d) { d.player1PlayedCard = d.player1Cards[0]; }, "twice"},
        {"a joker", [](ProtectedData& d) { d.player3Cards[0] = 53; }, "deck"},
        {"a hand of 14", [](ProtectedData& d) { d.player1Cards = {0, 1, 2, 3, 4, 5, 6, 40, 41, 42, 43, 44, 45, 46}; }, "14 cards"},
        {"hands of 7 and 5", [](ProtectedData& d) { d.player2Cards.resize(5); }, "during card play"},
        {"no turn seat", [](ProtectedData& d) { d.CurrentTurnPlayerId = 4; }, "turn"},
        {"eight tricks to one team", [](ProtectedData& d) { d.Team1Score = 8; }, "tricks"},
        {"a forged score", [](ProtectedData& d) { d.TotalScoreTeam2 = 2147483647; }, "hand points"},
        {"a negative score", [](ProtectedData& d) { d.TotalScoreTeam1 = -1; }, "hand points"},
    };
    for (const auto& c : cases) {
        ProtectedData d = MidHand();
        c.forge(d);
        why.clear();
        EXPECT_FALSE(HokmRecordCheck::Decode(d.Serialize(), 7, why)) << c.what;
        // Matching the reason shows that the record fell to the rule the case means and not to
        // another. That is why the hand of 14 uses values 40 to 46, which appear nowhere else in
        // the record.
        EXPECT_NE(why.find(c.reason), std::string::npos) << c.what << ": " << why;
    }
    auto bytes = MidHand().Serialize();
    // Decode refuses a byte left over at the end, while the record's own Deserialize accepts one.
    bytes.push_back(7);
    EXPECT_FALSE(HokmRecordCheck::Decode(bytes, 7, why));
    EXPECT_NE(why.find("after the record"), std::string::npos) << why;
}

}  // namespace
