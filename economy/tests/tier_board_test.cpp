// The tier board on the local service: zone marks, prizes and VIP days by rank and tier, a dozen
// players with the own row climbing, the climb bounded, a tier out of range, the countdown, the
// top three, and a season's prize paid once.
#include <gtest/gtest.h>

#include "economy/LeaderBoardEntry.h"
#include "economy/LeaderBoardManager.h"
#include "economy/RewardsPanels.h"
#include "economy/TierBoardPanels.h"
#include "economy/TrophyManager.h"
#include "economy/tests/RewardsRig.h"
#include "platform/backend/Leaderboards.h"
#include "platform/render/OffscreenCanvas.h"

#include <filesystem>

namespace rewardstest {
namespace {

class TierBoardTest : public RewardsRig {
protected:
    LeaderBoardManager* Board(Player& p) {
        engine::App::Scope s(*p.app);
        return TierBoardPanels::Build(canvas);
    }
    // Other players of tier 8 with their trophies on this season's Shelem board.
    void Rivals(const std::vector<int>& trophies) {
        for (std::size_t i = 0; i < trophies.size(); ++i) {
            backend::NewAccount a;
            a.customId = "rival" + std::to_string(i);
            a.displayName = "Rival " + std::to_string(i + 1);
            const std::string id = Admin().CreateAccount(a);
            service->Locked([&](backend::ServiceCore& core) { core.leaderboards().SetStatistic(id, "MonthlyShelem8", trophies[i]); });
        }
    }
    void Trophies(Player& p, int value) {
        service->Locked([&](backend::ServiceCore& core) {
            core.leaderboards().SetStatistic(p.gateway->PlayFabID, "MonthlyShelem8", value);
        });
    }
    // Opens the board and lets the list, the count and the climb run.
    void Open(Player& p, LeaderBoardManager* board) {
        {
            engine::App::Scope s(*p.app);
            board->gameObject()->SetActive(true);
        }
        Settle();
        RunUntil([&] { return board->Settled() && !board->Rows().empty(); }, 20);
    }
    static std::vector<std::string> Places(LeaderBoardManager* board) {
        std::vector<std::string> out;
        for (auto* row : board->Rows()) out.push_back(row->RankValue->text + ":" + row->NameValue->text);
        return out;
    }
};

TEST_F(TierBoardTest, ZoneMarksPrizesAndVipDays) {
    Admin().SetTitleData("TierExchange", "10,20,30,40,50,60,70,80");
    std::vector<int> prizes(45, 0);
    const int sizes[5] = {12001, 12000, 4000, 2001, 2000};
    for (int r = 0; r < 5; ++r) prizes[static_cast<std::size_t>(r)] = sizes[r];  // tier 0
    prizes[5 * 1 + 0] = 501;
    prizes[5 * 1 + 1] = 500;
    prizes[5 * 8 + 0] = 3999;
    std::string text;
    for (int v : prizes) text += (text.empty() ? "" : ",") + std::to_string(v);
    Admin().SetTitleData("Prize", text);
    Player& p = Lobby("marks");
    engine::App::Scope s(*p.app);
    p.gateway->GetTitleData();
    {
        // Title data as the sign-in delivers it.
        p.gateway->LoginPlayFab();
    }
    ASSERT_TRUE(RunUntil([&] { return p.loginSuccesses >= 2; }));
    Settle();
    LeaderBoardManager* board = TierBoardPanels::Build(canvas);
    LeaderBoardEntry* row = board->LeaderBoardEntryPrefab->GetComponent<LeaderBoardEntry>();
    struct Case {
        int tier, rank, stat;
        bool up, down;
        int icon, vip;
    };
    const std::vector<Case> cases = {
        {0, 89, 5, false, false, -1, 0},  {0, 90, 5, false, true, -1, 0},   {1, 9, 5, true, false, -1, 0},
        {1, 10, 5, false, false, -1, 0},  {1, 0, 5, true, false, 3, 7},  {1, 179, 5, false, false, -1, 0}, {1, 180, 5, false, true, -1, 0},
        {8, 79, 5, true, false, -1, 0},   {8, 500, 5, false, false, -1, 0}, {0, 0, 5, false, false, 0, 30},
        {0, 1, 5, false, false, 1, 30},   {0, 2, 5, false, false, 2, 30},   {0, 3, 5, false, false, 2, 7},
        {0, 4, 5, false, false, 3, 7},    {1, 1, 5, true, false, 4, 7},     {8, 0, 5, true, false, 2, 7},
        {8, 1, 5, true, false, -1, 7},    {8, 2, 5, true, false, -1, 0},    {0, 9, 5, false, false, -1, 7},
        {3, 2, 0, false, true, -1, 0},  // no trophies: down whatever the zone, no prize or VIP line
    };
    for (const Case& c : cases) {
        p.gateway->WorkingTier = static_cast<Tier>(c.tier);
        row->SetStat(c.stat);
        row->RefreshRank(c.rank);
        EXPECT_EQ(row->Promoted(), c.up) << c.tier << "/" << c.rank;
        EXPECT_EQ(row->Demoted(), c.down) << c.tier << "/" << c.rank;
        EXPECT_EQ(row->PrizeIcon(), c.icon) << c.tier << "/" << c.rank;
        EXPECT_EQ(row->VipDays(), c.vip) << c.tier << "/" << c.rank;
        EXPECT_EQ(row->DownArrow->activeSelf(), c.down);
    }
    p.gateway->WorkingTier = Tier::Diamond;
    row->RefreshRank(1);
    EXPECT_TRUE(row->Medals[1]->activeSelf());
    EXPECT_EQ(row->RankValue->text, "");
    p.gateway->WorkingTier = Tier::Ruby;
    row->RefreshRank(1);
    EXPECT_EQ(row->RankValue->text, "2");
}

// A player who climbs from rank 11 to rank 8 first sees the rows now at 9 to 11 drawn one place
// higher and the own row at 11, then passes them one place per half second.
TEST_F(TierBoardTest, ADozenPlayersAndTheOwnRowClimbing) {
    Admin().SetTitleData("TierExchange", "10,20,30,40,50,60,70,80");
    std::string prizes;
    for (int i = 0; i < 45; ++i) prizes += std::string(i ? "," : "") + (i < 40 ? "0" : std::to_string(6000 / (i - 39)));
    Admin().SetTitleData("Prize", prizes);
    Rivals({300, 280, 260, 240, 220, 200, 180, 160, 140, 120, 100});
    Player& p = Lobby("climber");
    Trophies(p, 90);
    PlayFabGateway& g = *p.gateway;
    {
        engine::App::Scope s(*p.app);
        g.GetLeaderboardAroundMe();  // as a table does when it starts
    }
    Settle();
    ASSERT_EQ(g.MyRank, 11);
    {
        engine::App::Scope s(*p.app);
        g.NewTrophy = 60;  // 150: between 160 and 140
        g.UpdateLeaderBoards();
    }
    Settle();
    ASSERT_TRUE(g.GoUpInLeaderboard);
    LeaderBoardManager* board = Board(p);
    {
        engine::App::Scope s(*p.app);
        board->gameObject()->SetActive(true);
    }
    Settle();
    ASSERT_TRUE(RunUntil([&] { return board->Rows().size() == 12; }, 10));
    EXPECT_EQ(board->MyOldRank, 11);
    EXPECT_EQ(board->MyNewRank, 8);
    const auto before = Places(board);
    EXPECT_EQ(before[8], "9:Rival 9") << "a passed row is drawn at its place before the climb";
    EXPECT_EQ(before[10], "11:Rival 11");
    EXPECT_EQ(before[11], "12:climber");
    ASSERT_TRUE(RunUntil([&] { return board->Settled(); }, 10));
    const auto after = Places(board);
    EXPECT_EQ(after[8], "9:climber");
    EXPECT_EQ(after[9], "10:Rival 9");
    EXPECT_EQ(after[11], "12:Rival 11");
    EXPECT_FALSE(g.GoUpInLeaderboard) << "one climb per trophy addition";
    EXPECT_EQ(board->MyLeaderBoardEntry->RankValue->text, "9");
    EXPECT_EQ(board->MyLeaderBoardEntry->StatValue->text, "150");

    // The board as drawn: twelve rows below the pinned own row, the tier list beside them.
    Run(1);
    render::OffscreenCanvas picture(1280, 720);
    {
        engine::App::Scope s(*p.app);
        board->scrollRect->ScrollToTop();
        picture.Draw(*p.app);
    }
    const auto path = (std::filesystem::path(::testing::TempDir()) / "tier-board-dozen.png").string();
    EXPECT_TRUE(picture.SavePng(path)) << path;
    const ui::Rect list = picture.layout()->RectOf(board->LeaderBoardContent.get());
    const ui::Rect mine = picture.layout()->RectOf(board->MyLeaderBoardEntry->gameObject());
    EXPECT_GT(mine.y, list.y + list.height - 1) << "the pinned row above the list";
}

// The climb starts inside the list whatever the old place: unknown (-1) or past the board's rows.
TEST_F(TierBoardTest, ClimbIsBoundedForAnOldPlaceOutsideTheBoard) {
    Rivals({300, 200, 100});
    Player& p = Lobby("outsider");
    Trophies(p, 250);
    LeaderBoardManager* board = Board(p);
    for (int old : {-1, 3, 150}) {
        {
            engine::App::Scope s(*p.app);
            p.gateway->MyRank = old;
            p.gateway->GoUpInLeaderboard = true;
            board->gameObject()->SetActive(true);
        }
        Settle();
        ASSERT_TRUE(RunUntil([&] { return board->Settled() && board->Rows().size() == 4; }, 10)) << old;
        const auto places = Places(board);
        EXPECT_EQ(places[1], "2:outsider") << old;
        engine::App::Scope s(*p.app);
        board->gameObject()->SetActive(false);
        Step();
    }
    EXPECT_EQ(p.Count("", engine::LogType::Exception), 0);
}

TEST_F(TierBoardTest, ATierOutOfRangeReadsAsTheLowestWithAWarning) {
    Player& p = Lobby("tiers");
    engine::App::Scope s(*p.app);
    EXPECT_EQ(LeaderBoardManager::Bounded(static_cast<Tier>(12)), Tier::Hematite);
    EXPECT_EQ(LeaderBoardManager::Bounded(static_cast<Tier>(-1)), Tier::Hematite);
    EXPECT_EQ(LeaderBoardManager::Bounded(Tier::Ruby), Tier::Ruby);
    EXPECT_EQ(p.Count("No tier 12", engine::LogType::Warning), 1);
    LeaderBoardManager* board = TierBoardPanels::Build(canvas);
    board->ShowTierInTitle(static_cast<Tier>(40));
    EXPECT_EQ(board->TierIcon->sprite, "Tier/8");
    p.gateway->WorkingTier = static_cast<Tier>(9);
    LeaderBoardEntry* row = board->LeaderBoardEntryPrefab->GetComponent<LeaderBoardEntry>();
    row->SetStat(10);
    row->RefreshRank(0);  // reads no title data out of range
    EXPECT_EQ(row->GetMyPrize(0), "0");
}

TEST_F(TierBoardTest, CountdownAndTopThree) {
    Rivals({30, 20});
    Player& p = Lobby("clock");
    LeaderBoardManager* board = Board(p);
    Open(p, board);
    engine::App::Scope s(*p.app);
    PlayFabGateway& g = *p.gateway;
    board->NextReset = g.Now + std::chrono::hours(26) + std::chrono::milliseconds(500);
    Step(2);
    EXPECT_NE(board->EndTime->text.find("00:02:00:00"), std::string::npos) << board->EndTime->text;
    board->NextReset = g.Now + std::chrono::hours(23);
    g.NextReset = board->NextReset;
    Step();
    EXPECT_EQ(board->EndTime->text, Localization::Default().Translate(TranslateKey::LeaderBoardEnd));
    board->OnTopPlayersClicked();
    Settle();
    EXPECT_FALSE(board->TopPlayersPanel->activeSelf()) << "tier 0 has fewer than three players";
}

// The season ends on the service's clock: the prize panel shows the prize, a double tap on its
// collect button pays the coins once and raises the XP once, and the rewards screen deposits it.
TEST_F(TierBoardTest, SeasonPrizeShownAndPaidOnce) {
    std::vector<int> prizes(45, 0);
    prizes[40] = 5000;  // tier 8, first place
    std::string text;
    for (int v : prizes) text += (text.empty() ? "" : ",") + std::to_string(v);
    Admin().SetTitleData("Prize", text);
    Rivals({10, 5});
    Player& p = Lobby("winner");
    Trophies(p, 40);
    PlayFabGateway& g = *p.gateway;
    service->AdvanceClock(17 * 86400 + 60);
    {
        engine::App::Scope s(*p.app);
        g.LoginPlayFab();
    }
    ASSERT_TRUE(RunUntil([&] { return g.RewardCoinShelem > 0; }));
    Settle();
    const long long before = Balance(p);
    TrophyManager* screen = nullptr;
    LeaderBoardManager* board = nullptr;
    {
        engine::App::Scope s(*p.app);
        screen = RewardsPanels::Build(canvas);
        board = TierBoardPanels::Build(canvas);
        board->ReceiveStars.Add([screen](int xp) { screen->ReceiveStars(xp); });
    }
    Open(p, board);
    engine::App::Scope s(*p.app);
    ASSERT_TRUE(board->ShowResultObjects->activeSelf());
    board->ShowPrizes();
    EXPECT_TRUE(board->PrizePanel->activeSelf());
    EXPECT_EQ(board->CoinRewardAmount->text, "5000");
    EXPECT_EQ(board->StarRewardAmount->text, "500");
    board->UseLeagueReward();
    board->UseLeagueReward();
    Settle();
    Run(6);
    EXPECT_EQ(Balance(p), before + 5000);
    Run(6);
    EXPECT_EQ(screen->stars.size(), 500u);
    // 500 XP from level 0: 50, 160 and 270 to leave levels 0 to 2.
    EXPECT_EQ(g.Data.ShelemLevel, 3);
    EXPECT_EQ(g.Data.ShelemXP, 20);
    board->gameObject()->SetActive(false);
    board->gameObject()->SetActive(true);
    Settle();
    EXPECT_FALSE(board->ShowResultObjects->activeSelf()) << "nothing left to claim";
}

}  // namespace
}  // namespace rewardstest
