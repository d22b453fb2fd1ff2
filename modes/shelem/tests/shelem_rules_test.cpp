/*
 * Checks the two Shelem rule sets as data: their fixed numbers, how those numbers follow from the
 * deck, and which bids count as a shelem or a super shelem. The last test turns to the
 * configuration slot behind Var::Config(), which belongs to whichever app is in scope.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/cards/Card.h"
#include "core/rules/GameConfigurationJoker.h"
#include "core/rules/GameConfigurationNormal.h"
#include "core/rules/Var.h"
#include "platform/engine/Engine.h"

namespace {

TEST(ShelemRulesTest, RuleSetsCarryTheirNumbers) {
    GameConfigurationNormal normal;
    GameConfigurationJoker joker;
    EXPECT_EQ(normal.TOTAL_NUMBER_OF_CARDS, 52);
    EXPECT_EQ(normal.TOTAL_SCORE, 165);
    EXPECT_EQ(normal.SHELEM_SCORE, 190);
    EXPECT_EQ(normal.MIN_BID, 100);
    EXPECT_EQ(normal.NUMBER_OF_DISCARDS, 4);
    EXPECT_FALSE(normal.HasJoker);
    EXPECT_EQ(joker.TOTAL_NUMBER_OF_CARDS, 54);
    EXPECT_EQ(joker.TOTAL_SCORE, 200);
    EXPECT_EQ(joker.SHELEM_SCORE, 225);
    EXPECT_EQ(joker.MIN_BID, 120);
    EXPECT_EQ(joker.NUMBER_OF_DISCARDS, 6);
    EXPECT_TRUE(joker.HasJoker);

    // The round's points are the deck's card points plus 13 tricks of 5; 12 cards a seat.
    for (const AbstratGameConfiguration* c : {static_cast<AbstratGameConfiguration*>(&normal),
                                              static_cast<AbstratGameConfiguration*>(&joker)}) {
        // The card points of a whole deck must therefore come to 100 without jokers (100 + 65 =
        // 165) and 135 with them (135 + 65 = 200). The discards are what is left after dealing: 52
        // - 48 = 4 and 54 - 48 = 6.
        int points = 0;
        for (int b = 0; b < c->TOTAL_NUMBER_OF_CARDS; ++b) points += Card::GetScore(static_cast<std::uint8_t>(b));
        EXPECT_EQ(points + 13 * 5, c->TOTAL_SCORE);
        EXPECT_EQ(c->TOTAL_NUMBER_OF_CARDS - 4 * 12, c->NUMBER_OF_DISCARDS);
    }
}

TEST(ShelemRulesTest, ShelemAndSuperShelemBids) {
    struct Case {
        bool joker;
        int bid;
        bool shelem, super;
    };
    // A bid equal to the rule set's total score is a shelem and one step of 5 above it a super
    // shelem, so 165 counts in the plain game but is an ordinary bid with jokers.
    const std::vector<Case> cases = {
        {false, 165, true, false}, {false, 170, false, true}, {false, 160, false, false},
        {true, 200, true, false},  {true, 205, false, true}, {true, 165, false, false},
    };
    GameConfigurationNormal normal;
    GameConfigurationJoker joker;
    for (const Case& c : cases) {
        const AbstratGameConfiguration& rules = c.joker ? static_cast<AbstratGameConfiguration&>(joker) : normal;
        EXPECT_EQ(rules.IsShelem(c.bid), c.shelem) << c.bid;
        EXPECT_EQ(rules.IsSuperShelem(c.bid), c.super) << c.bid;
    }
}

TEST(ShelemRulesTest, ConfigIsPerAppAndEmptyUntilATableStarts) {
    engine::App a{{.echoLog = false}}, b{{.echoLog = false}};
    {
        engine::App::Scope s(a);
        EXPECT_EQ(Var::Config(), nullptr);
        Var::Config() = std::make_shared<GameConfigurationJoker>();
    }
    {
        engine::App::Scope s(b);
        EXPECT_EQ(Var::Config(), nullptr);
        Var::Config() = std::make_shared<GameConfigurationNormal>();  // as a Hokm table does
        EXPECT_EQ(Var::Config()->TOTAL_NUMBER_OF_CARDS, 52);
    }
    // Back in the first app, its joker rules must have survived the assignment made in the second.
    engine::App::Scope s(a);
    EXPECT_TRUE(Var::Config()->HasJoker);
}

}  // namespace
