// The rewards screen after a game on the local service: the panel, one collection per game, the
// XP count through a level-up with the deposit on the service, the rank-up every tenth level.
#include <gtest/gtest.h>

#include "core/constants/PhotonVar.h"
#include "economy/RewardsPanels.h"
#include "economy/TrophyManager.h"
#include "economy/tests/RewardsRig.h"
#include "platform/net/Client.h"

namespace rewardstest {
namespace {

class RewardsScreenTest : public RewardsRig {
protected:
    std::string Value(Player& p, const std::string& key) {
        std::string out = "<none>";
        service->Locked([&](backend::ServiceCore& core) {
            if (auto v = core.context().UserValue(p.gateway->PlayFabID, key)) out = *v;
        });
        return out;
    }
    // A game's rewards released on the gateway, at a given level and XP.
    void AfterGame(Player& p, int level, int xp, int pendingXp, int pendingTrophies) {
        engine::App::Scope s(*p.app);
        PlayFabGateway& g = *p.gateway;
        g.Data.ShelemLevel = level;
        g.Data.ShelemXP = xp;
        g.NewXP = pendingXp;
        g.NewTrophy = pendingTrophies;
        g.NextReset = g.Now + std::chrono::hours(24 * 10);
        g.ReleaseRewards();
    }
    TrophyManager* Screen(Player& p) {
        engine::App::Scope s(*p.app);
        return RewardsPanels::Build(canvas);
    }
};

// Level 1 needs 160 XP and level 2 270: from 150 XP a count of 20 shows 151/160 to 159/160, the
// level-up with 0/270, then up to 10/270; the deposit lands on the service once.
TEST_F(RewardsScreenTest, XpCountsThroughALevelUpAndTheDepositReachesTheService) {
    Player& p = Lobby("xp");
    AfterGame(p, 1, 150, 20, 0);
    TrophyManager* t = Screen(p);
    Step();
    engine::App::Scope s(*p.app);
    EXPECT_TRUE(t->TrophyPanel->activeSelf());
    EXPECT_EQ(t->XPText->text, "+20");
    EXPECT_FALSE(t->TrophyIcon->activeSelf()) << "no trophies pending";
    EXPECT_EQ(t->ProgressBarText->text, "150/160");
    EXPECT_EQ(t->LevelText->text, "1");

    auto* collect = t->CollectButton->GetComponent<ui::Button>();
    collect->Click();
    collect->Click();  // a double tap collects once
    EXPECT_FALSE(p.gateway->EarnRewards);
    std::vector<std::string> shown;
    for (int i = 0; i < 600 && (t->Counting() || shown.empty()); ++i) {
        Step();
        if (shown.empty() || shown.back() != t->ProgressBarText->text) shown.push_back(t->ProgressBarText->text);
    }
    EXPECT_EQ(t->stars.size(), 20u);
    EXPECT_EQ(std::count(shown.begin(), shown.end(), "159/160"), 1);
    const auto up = std::find(shown.begin(), shown.end(), "0/270");
    ASSERT_NE(up, shown.end());
    EXPECT_EQ(shown.back(), "10/270");
    EXPECT_TRUE(t->LevelUpObject->activeSelf());
    EXPECT_EQ(t->LevelUpText->text, "2");
    EXPECT_EQ(t->CurrentLevel, 2);
    EXPECT_EQ(Played("LevelUp"), 1);
    EXPECT_EQ(Played("XP"), 1);
    Settle();
    EXPECT_EQ(Value(p, "Shelem_Level"), "2");
    EXPECT_EQ(Value(p, "Shelem_XP"), "10");
    EXPECT_EQ(p.Sent("UpdateUserData"), 1) << "the XP is deposited once";
}

TEST_F(RewardsScreenTest, TrophiesFlyAfterTheStarsAndASeasonsLastDayShowsNone) {
    Player& p = Lobby("trophies");
    AfterGame(p, 5, 0, 3, 12);
    TrophyManager* t = Screen(p);
    Step();
    {
        engine::App::Scope s(*p.app);
        EXPECT_EQ(t->TrohpyText->text, "+12");
        t->GetTheTrophies();
    }
    Run(0.5);
    EXPECT_EQ(t->trophies.size(), 12u);
    EXPECT_EQ(t->BottomNotificationText->text, "+12");

    Player& late = Lobby("late");
    AfterGame(late, 5, 0, 0, 12);
    {
        engine::App::Scope s(*late.app);
        late.gateway->NextReset = late.gateway->Now + std::chrono::hours(20);
    }
    TrophyManager* lt = Screen(late);
    Step();
    EXPECT_EQ(late.gateway->NewTrophy, 0);
    EXPECT_FALSE(lt->TrophyPanel->activeSelf()) << "no XP and the season's trophies dropped";
    Settle();
    EXPECT_EQ(late.Sent("UpdateUserData"), 0) << "nothing to deposit";
}

// Reaching level 20 celebrates the rank: the old badge is level 19's, the new one level 20's,
// and the level is published to the networking room.
TEST_F(RewardsScreenTest, RankUpAtTheTenthLevel) {
    Player& p = Lobby("rank");
    AfterGame(p, 19, 2135, 20, 0);  // level 19 needs 2140
    TrophyManager* t = Screen(p);
    Step();
    {
        engine::App::Scope s(*p.app);
        t->GetTheTrophies();
    }
    Run(2.5);
    ASSERT_EQ(t->CurrentLevel, 20);
    engine::App::Scope s(*p.app);
    t->RankUpIfNeeded();
    EXPECT_EQ(t->OldRank->sprite, "Rank/1");
    Run(0.6);
    EXPECT_EQ(t->NewRank->sprite, "Rank/2");
    EXPECT_EQ(t->CurrentLevel, 0);
    EXPECT_EQ(net::Client::Get().LocalPlayer().CustomProperties.Get(PhotonVar::PlayerLevel).AsInt(), 20);
}

}  // namespace
}  // namespace rewardstest
