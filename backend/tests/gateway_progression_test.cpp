// Progression on the local service: pending rewards across a restart, the XP deposit, the league
// update and its failure, a season's prize claimed once, medals and the daily record.
#include <gtest/gtest.h>

#include <filesystem>

#include "backend/tests/GatewayRig.h"
#include "core/constants/Keys.h"
#include "core/crypto/AES.h"
#include "core/util/Utils.h"
#include "platform/backend/Client.h"

namespace gatewaytest {
namespace {

class ProgressionTest : public GatewayRig {
protected:
    static std::string Stored(Player& p, const char* key) {
        engine::App::Scope s(*p.app);
        if (!p.app->prefs().HasKey(key)) return "<none>";
        return AES::DecryptString(p.app->prefs().GetString(key));
    }
    std::string Value(Player& p, const std::string& key) {
        std::string out = "<none>";
        service->Locked([&](backend::ServiceCore& core) {
            if (auto v = core.context().UserValue(p.gateway->PlayFabID, key)) out = *v;
        });
        return out;
    }
    void Shelem(Player& p) {
        engine::App::Scope s(*p.app);
        Utils::AppVersion() = "Shelem1.0";
    }
};

// Rewards of a game are stored when it ends, come back in the next run of the app, and are
// sent to the league once.
TEST_F(ProgressionTest, PendingRewardsSurviveARestartAndAreSentOnce) {
    const std::string path = (std::filesystem::temp_directory_path() / ("wallet_prefs_" + std::to_string(::getpid()))).string();
    std::filesystem::remove(path);
    std::string id;
    {
        engine::App app(engine::AppOptions{.name = "first", .prefsPath = path, .echoLog = false});
        service->Attach(app);
        engine::Cluster run({&app});
        engine::App::Scope s(app);
        auto* g = engine::GameObject::Create("PlayFabOperation")->AddComponent<PlayFabGateway>();
        g->Translator = &words;
        g->CustomID = "restarted";
        ASSERT_TRUE(run.RunUntil([&] { return g->Ready; }, 600));
        run.Step(10);
        id = g->PlayFabID;
        g->AddNewTrophy(10, false);
        g->AddNewXP(20, false);
        g->ReleaseRewards();
        run.Step();
    }
    Player& p = AddApp("second");
    {
        engine::App::Scope s(*p.app);
        // The same device storage as the first run.
        engine::Prefs disk(path);
        for (const auto& [k, v] : disk.entries())
            if (auto* text = std::get_if<std::string>(&v)) p.app->prefs().SetString(k, *text);
    }
    PlayFabGateway& g = MakeGateway(p, "restarted");
    Shelem(p);
    ASSERT_TRUE(RunUntil([&] { return g.Ready && g.NextReset.has_value(); }));
    Settle();
    EXPECT_EQ(g.PlayFabID, id) << "the same device signs in to the same account";
    EXPECT_EQ(g.NewTrophy, 12);
    EXPECT_EQ(g.NewXP, 21);
    engine::App::Scope s(*p.app);
    g.UpdateLeaderBoards();
    g.UpdateLeaderBoards();
    Settle();
    EXPECT_EQ(p.Sent("UpdatePlayerStatistics"), 1) << "the trophies go once";
    EXPECT_EQ(Stored(p, Keys::TrophyEarn), "<none>");
    g.GetLeaderboardAroundMe();
    Settle();
    EXPECT_EQ(g.MyStat, 12);
    std::filesystem::remove(path);
}

// A failed league update keeps the trophies; neither the next game's release nor a table's
// reset loses them, and the next update sends them with the new ones.
TEST_F(ProgressionTest, FailedLeagueUpdateKeepsTheTrophies) {
    Player& p = SignedIn("league", "leaguer");
    Shelem(p);
    PlayFabGateway& g = *p.gateway;
    engine::App::Scope s(*p.app);
    g.AddNewTrophy(5, true);
    backend::Client::For(*p.app).ForceNextError("UpdatePlayerStatistics", backend::ErrorCode::ServiceUnavailable);
    g.UpdateLeaderBoards();
    Settle();
    EXPECT_EQ(g.NewTrophy, 0);
    EXPECT_EQ(Stored(p, Keys::TrophyEarn), "5");
    g.ResetTrophyAndXP();
    EXPECT_EQ(Stored(p, Keys::TrophyEarn), "5");
    g.AddNewTrophy(1, true);
    g.ReleaseRewards();
    EXPECT_EQ(Stored(p, Keys::TrophyEarn), "6");
    g.UpdateLeaderBoards();
    Settle();
    EXPECT_EQ(Stored(p, Keys::TrophyEarn), "<none>");
    g.GetLeaderboardAroundMe();
    Settle();
    EXPECT_EQ(g.MyStat, 6);
}

// Level 3 needs 380 XP: 300 held and 200 pending make level 4 with 120 XP; 1000 more cross two
// levels. A failed write puts the level back, so the retry counts the XP once.
TEST_F(ProgressionTest, XpDepositCrossesLevelsAndAFailedWriteCountsOnce) {
    Player& p = SignedIn("xp", "xper");
    Shelem(p);
    PlayFabGateway& g = *p.gateway;
    engine::App::Scope s(*p.app);
    g.Data.ShelemLevel = 3;
    g.Data.ShelemXP = 300;
    g.NewXP = 200;
    g.DepositPlayerXP();
    Settle();
    EXPECT_EQ(g.Data.ShelemLevel, 4);
    EXPECT_EQ(g.Data.ShelemXP, 120);
    EXPECT_EQ(Value(p, "Shelem_Level"), "4");
    EXPECT_EQ(Value(p, "Shelem_XP"), "120");
    EXPECT_EQ(g.NewXP, 0);

    g.NewXP = 1000;  // 490 to level 5, 600 to level 6: level 6 with 30
    backend::Client::For(*p.app).ForceNextError("UpdateUserData", backend::ErrorCode::ServiceUnavailable);
    g.DepositPlayerXP();
    Settle();
    EXPECT_EQ(g.Data.ShelemLevel, 4) << "a refused write leaves the level it had";
    EXPECT_EQ(g.NewXP, 1000);
    g.DepositPlayerXP();
    Settle();
    EXPECT_EQ(g.Data.ShelemLevel, 6);
    EXPECT_EQ(g.Data.ShelemXP, 30);
    EXPECT_EQ(Value(p, "Shelem_Level"), "6");
    std::vector<Json> level;
    g.GetCustomLeaderboard("LevelShelem", [&](const std::vector<Json>& e, std::optional<TimePoint>) { level = e; });
    Settle();
    ASSERT_EQ(level.size(), 1u);
    EXPECT_EQ(level[0].value("StatValue", 0), 600 + 30 * 100 / Utils::GetLevelExperience(6));

    g.Data.ShelemLevel = 0;
    g.Data.ShelemXP = 0;
    g.NewXP = -5;
    g.DepositPlayerXP();
    Settle();
    EXPECT_EQ(Value(p, "Shelem_Level"), "0");
    EXPECT_EQ(Value(p, "Shelem_XP"), "0");
}

// The season job pays the top of the tier; the player claims the coins once, from the service's
// record, and only the running game's prize goes.
TEST_F(ProgressionTest, SeasonPrizeIsClaimedOnce) {
    std::vector<long long> prize(45, 0);
    prize[40] = 5000;
    std::string text;
    for (auto v : prize) text += (text.empty() ? "" : ",") + std::to_string(v);
    Admin().SetTitleData("Prize", text);
    Player& p = SignedIn("champion", "champ");
    Shelem(p);
    PlayFabGateway& g = *p.gateway;
    engine::App::Scope s(*p.app);
    Admin().SetUserData(g.PlayFabID, "RewardCoinHokm", "700", true);
    g.AddNewTrophy(10, true);
    g.UpdateLeaderBoards();
    Settle();
    const auto before = Admin().Balance(g.PlayFabID);
    service->AdvanceClock(17 * 86400 + 60);  // past the season's end: the next request pays it
    g.LoginPlayFab();
    ASSERT_TRUE(RunUntil([&] { return g.RewardCoinShelem > 0; }));
    Settle();
    EXPECT_EQ(g.RewardCoinShelem, 5000);
    EXPECT_EQ(g.RewardXPShelem, 500);
    EXPECT_TRUE(g.DidIWinAnyPrize());

    std::vector<int> deposits;
    g.FollowUpCoinDeposit.Add([&](int coins, bool) { deposits.push_back(coins); });
    g.GiveCoinReward(g.GetRewardCoin());
    g.GiveCoinReward(5000);
    Settle();
    EXPECT_EQ(deposits, std::vector<int>{5000});
    EXPECT_EQ(Admin().Balance(g.PlayFabID), before + 5000);
    EXPECT_EQ(g.Data.Coin, before + 5000);
    EXPECT_EQ(Value(p, "RewardCoinHokm"), "700") << "the other game's prize stays";
    EXPECT_EQ(g.RewardCoinHokm, 700);

    g.DepositPlayerXP();
    Settle();
    EXPECT_EQ(Value(p, "RewardXPShelem"), "<none>");
    EXPECT_EQ(g.RewardXPShelem, 0);
}

TEST_F(ProgressionTest, MedalsTopBoardAndDailyRecord) {
    Player& p = SignedIn("medals", "medalist");
    Shelem(p);
    PlayFabGateway& g = *p.gateway;
    engine::App::Scope s(*p.app);
    std::vector<std::vector<int>> medals;
    g.GetPlayerMedals("", [&](const std::vector<int>& m) { medals.push_back(m); });
    g.GetPlayerMedals(g.PlayFabID, [&](const std::vector<int>& m) { medals.push_back(m); });
    std::vector<Json> top;
    g.TopLeaderBoardCallback.Add([&](const std::vector<Json>& e, std::optional<TimePoint>) { top = e; });
    g.GetTopLeaderboard();
    Settle();
    ASSERT_EQ(medals.size(), 1u) << "an empty id is never asked";
    EXPECT_EQ(medals[0], (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(p.Sent("GetLeaderboard"), 2);

    g.RecentOpponents = {"a", "b"};
    g.NumberOfKicks = 2;
    g.UpdateLastReward("2027-01-15T00:00:00.0000000Z", 3);
    EXPECT_TRUE(g.RecentOpponents.empty());
    Settle();
    EXPECT_EQ(Value(p, "LastRewardValue"), "3");
    EXPECT_EQ(g.NumberOfKicks, 0);
}

// The season's windows follow the server clock.
TEST_F(ProgressionTest, SeasonWindows) {
    Player& p = SignedIn("windows", "windowed");
    PlayFabGateway& g = *p.gateway;
    struct Case {
        std::optional<int> hoursLeft;
        bool over, maintenance;
    } cases[] = {{std::nullopt, true, false}, {23, true, false}, {25, false, false}, {3, true, true}};
    for (const auto& c : cases) {
        g.NextReset.reset();
        if (c.hoursLeft) g.NextReset = g.Now + std::chrono::hours(*c.hoursLeft);
        EXPECT_EQ(g.SeasonIsOver(), c.over) << c.hoursLeft.value_or(-1);
        EXPECT_EQ(g.IsMaintainanceWindowLeaderBoard(), c.maintenance) << c.hoursLeft.value_or(-1);
    }
}

}  // namespace
}  // namespace gatewaytest
