// Statistics, leaderboards and the season job.
#include "platform/backend/Leaderboards.h"
#include "platform/backend/tests/BackendFixture.h"

namespace backendtest {
namespace {

class LeaderboardsTest : public BackendFixture {
protected:
    void SetUp() override { ids = Players(4); }
    void Trophies(std::size_t i, const std::string& board, long long n) {
        Ok(i, "UpdatePlayerStatistics", {{"Statistics", {{{"StatisticName", board}, {"Value", n}}}}});
    }
    Json Board(std::size_t i, const std::string& board, int count = 100) {
        return Ok(i, "GetLeaderboard", {{"StatisticName", board}, {"StartPosition", 0}, {"MaxResultsCount", count}});
    }
    Json Around(std::size_t i, const std::string& board) {
        return Ok(i, "GetLeaderboardAroundPlayer", {{"StatisticName", board}, {"MaxResultsCount", 1}});
    }
    std::string Value(std::size_t i, const std::string& key) {
        Json d = UserData(i);
        return d.contains(key) ? d[key]["Value"].get<std::string>() : "";
    }
    std::vector<std::string> ids;
};

TEST_F(LeaderboardsTest, LeagueTrophiesAddUpLevelsKeepTheLastValue) {
    Trophies(0, "MonthlyShelem8", 7);
    Trophies(0, "MonthlyShelem8", 33);
    Trophies(1, "MonthlyShelem8", 12);
    Trophies(0, "LevelShelem", 424);
    Trophies(0, "LevelShelem", 310);
    Json b = Board(2, "MonthlyShelem8");
    ASSERT_EQ(b["Leaderboard"].size(), 2u);
    EXPECT_EQ(b["Leaderboard"][0]["PlayFabId"], ids[0]);
    EXPECT_EQ(b["Leaderboard"][0]["StatValue"], 40);
    EXPECT_EQ(b["Leaderboard"][0]["DisplayName"], "Player0");
    EXPECT_EQ(b["Leaderboard"][1]["Position"], 1);
    EXPECT_EQ(b["NextReset"], "2027-02-01T00:00:00Z");
    // The profile of a row carries the level statistic.
    bool level = false;
    for (const auto& s : b["Leaderboard"][0]["Profile"]["Statistics"]) level |= s["Name"] == "LevelShelem" && s["Value"] == 310;
    EXPECT_TRUE(level);
    EXPECT_FALSE(Board(2, "LevelShelem").contains("NextReset"));

    // Each side sees its own place.
    Json mine = Around(1, "MonthlyShelem8");
    ASSERT_EQ(mine["Leaderboard"].size(), 1u);
    EXPECT_EQ(mine["Leaderboard"][0]["PlayFabId"], ids[1]);
    EXPECT_EQ(mine["Leaderboard"][0]["Position"], 1);
    EXPECT_EQ(Around(0, "MonthlyShelem8")["Leaderboard"][0]["Position"], 0);
    // No value: after everyone, at 0.
    Json none = Around(3, "MonthlyShelem8");
    ASSERT_EQ(none["Leaderboard"].size(), 1u);
    EXPECT_EQ(none["Leaderboard"][0]["PlayFabId"], ids[3]);
    EXPECT_EQ(none["Leaderboard"][0]["Position"], 2);
    EXPECT_EQ(none["Leaderboard"][0]["StatValue"], 0);
    Json stats = Ok(0, "GetPlayerStatistics", {{"StatisticNames", {"MonthlyShelem8"}}})["Statistics"];
    ASSERT_EQ(stats.size(), 1u);
    EXPECT_EQ(stats[0]["Value"], 40);
}

TEST_F(LeaderboardsTest, TrophiesGoOnlyToTheOwnTierAndAReviewFlagOnlyFromTheService) {
    Fail(0, "UpdatePlayerStatistics",
         {{"Statistics", {{{"StatisticName", "LevelHokm"}, {"Value", 500}}, {{"StatisticName", "MonthlyHokm0"}, {"Value", 5}}}}},
         Code::NotAllowed);
    Fail(0, "UpdatePlayerStatistics", {{"Statistics", {{{"StatisticName", "ProfilePictureRequest"}, {"Value", 1}}}}},
         Code::NotAllowed);
    EXPECT_TRUE(Ok(0, "GetPlayerStatistics")["Statistics"].empty());
    Fail(0, "UpdatePlayerStatistics", {{"Statistics", {{{"StatisticName", "LevelHokm"}, {"Value", 1e9}}}}}, Code::InvalidParams);
}

TEST_F(LeaderboardsTest, TheSeasonJobPaysMovesTiersAndResetsOnce) {
    std::vector<long long> prize(45, 0);
    prize[40] = 5000;
    prize[41] = 3000;
    prize[42] = 1000;
    std::string text;
    for (auto p : prize) text += (text.empty() ? "" : ",") + std::to_string(p);
    Admin().SetTitleData("Prize", text);
    Admin().SetTitleData("TierExchange", "1,1,1,1,1,1,1,1");
    Admin().SetUserData(ids[3], "TierShelem", "0", true);
    Trophies(0, "MonthlyShelem8", 30);
    Trophies(1, "MonthlyShelem8", 20);
    Trophies(2, "MonthlyShelem8", 0);
    Trophies(3, "MonthlyShelem0", 5);

    service->AdvanceClock(17 * 86400);  // 2027-02-01: the next request ends the season
    SignInAgain(4);
    EXPECT_EQ(Value(0, "RewardCoinShelem"), "5000");
    EXPECT_EQ(Value(0, "RewardXPShelem"), "500");
    EXPECT_EQ(Value(0, "TierShelem"), "7");
    EXPECT_EQ(Value(0, "VipExpiry"), "2027-03-03T00:00:00Z");
    EXPECT_EQ(Value(1, "RewardCoinShelem"), "3000");
    EXPECT_EQ(Value(1, "TierShelem"), "8");
    EXPECT_EQ(Value(1, "VipExpiry"), "2027-02-08T00:00:00Z");
    EXPECT_EQ(Value(2, "RewardCoinShelem"), "");
    EXPECT_EQ(Value(3, "TierShelem"), "0");
    auto medals = service->store().Query("SELECT player, kind, count FROM medals");
    ASSERT_EQ(medals.size(), 1u);
    EXPECT_EQ(backend::Store::Text(medals[0][0]), ids[3]);
    EXPECT_EQ(backend::Store::Int(medals[0][1]), 0);
    // Both sides see the reset boards, under a new version and the next end.
    Json b = Board(1, "MonthlyShelem8");
    EXPECT_TRUE(b["Leaderboard"].empty());
    EXPECT_EQ(b["Version"], 1);
    EXPECT_EQ(b["NextReset"], "2027-03-01T00:00:00Z");
    EXPECT_TRUE(Board(0, "MonthlyShelem7")["Leaderboard"].empty());
    // Once only.
    service->AdvanceClock(3600);
    Trophies(0, "MonthlyShelem7", 4);
    EXPECT_EQ(Value(0, "RewardCoinShelem"), "5000");
    EXPECT_EQ(Board(1, "MonthlyShelem7")["Leaderboard"][0]["StatValue"], 4);
}

}  // namespace
}  // namespace backendtest
