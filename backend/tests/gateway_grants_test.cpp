// Grants the service pays: the welcome bonus of a new guest, the daily reward and the referral
// bonus, each claimed twice (a double tap) and across a restart of the app.
#include <gtest/gtest.h>

#include "backend/tests/GatewayRig.h"
#include "core/constants/Keys.h"
#include "platform/backend/Client.h"

namespace gatewaytest {
namespace {

class GrantsTest : public GatewayRig {
protected:
    long long Balance(Player& p) { return Admin().Balance(p.gateway->PlayFabID); }

    // The same device started again: a new app whose storage names the first one's guest id.
    Player& Restarted(Player& before, const std::string& name) {
        std::string device;
        {
            engine::App::Scope s(*before.app);
            device = before.app->prefs().GetString(Keys::DeviceId);
        }
        Player& p = AddApp(name);
        {
            engine::App::Scope s(*p.app);
            p.app->prefs().SetString(Keys::DeviceId, device);
        }
        MakeGateway(p);
        EXPECT_TRUE(RunUntil([&] { return p.gateway->Ready && p.loginSuccesses > 0; }));
        Settle();
        return p;
    }
};

TEST_F(GrantsTest, WelcomeBonusIsPaidOnceAndSurvivesAQuitBeforeTheClaim) {
    Player& first = SignedIn("new");
    ASSERT_TRUE(first.gateway->NewlyCreated);
    const std::string id = first.gateway->PlayFabID;
    // The app quits before the bonus is claimed: the next start finds it still due.
    Player& p = Restarted(first, "again");
    PlayFabGateway& g = *p.gateway;
    ASSERT_EQ(g.PlayFabID, id);
    EXPECT_TRUE(g.NewlyCreated) << "an account that never had coins or XP is still new";

    engine::App::Scope s(*p.app);
    std::vector<int> paid;
    g.ClaimWelcomeBonus([&](int coins) { paid.push_back(coins); });
    g.ClaimWelcomeBonus([&](int coins) { paid.push_back(coins); });  // a double tap
    Settle();
    EXPECT_EQ(paid, (std::vector<int>{2000, 0}));
    EXPECT_EQ(Balance(p), 2000);
    EXPECT_EQ(g.Data.Coin, 2000);
    EXPECT_EQ(p.Count("", engine::LogType::Error), 0);

    Player& later = Restarted(p, "later");
    EXPECT_FALSE(later.gateway->NewlyCreated) << "paid: no welcome on the next start";
}

TEST_F(GrantsTest, AFailedWelcomeClaimReportsTheFailureAndPaysNothing) {
    Player& p = SignedIn("offline");
    PlayFabGateway& g = *p.gateway;
    engine::App::Scope s(*p.app);
    int failures = 0;
    backend::Client::For(*p.app).ForceNextError("ExecuteFunction", Code::ServiceUnavailable);
    g.ClaimWelcomeBonus([](int) { ADD_FAILURE() << "nothing was paid"; }, [&] { ++failures; });
    Settle();
    EXPECT_EQ(failures, 1);
    EXPECT_EQ(Balance(p), 0);
}

TEST_F(GrantsTest, DailyRewardFollowsTheServiceCalendar) {
    Player& p = SignedIn("daily");
    PlayFabGateway& g = *p.gateway;
    engine::App::Scope s(*p.app);
    g.RecentOpponents = {"A", "B"};
    std::vector<std::pair<int, int>> claims;
    auto record = [&](int day, int coins) { claims.emplace_back(day, coins); };
    g.ClaimDailyReward(record);
    g.ClaimDailyReward(record);
    Settle();
    EXPECT_EQ(claims, (std::vector<std::pair<int, int>>{{1, 100}, {1, 0}}));
    EXPECT_EQ(Balance(p), 100);
    EXPECT_EQ(g.Data.LastRewardValue, 1);
    EXPECT_FALSE(g.Data.LastRewardTime.empty());
    EXPECT_TRUE(g.RecentOpponents.empty());

    service->AdvanceClock(86400);
    g.LoginPlayFab();  // the session of yesterday has expired
    ASSERT_TRUE(RunUntil([&] { return p.loginSuccesses == 2; }));
    Settle();
    g.ClaimDailyReward(record);
    Settle();
    ASSERT_EQ(claims.size(), 3u);
    EXPECT_EQ(claims[2], std::make_pair(2, 150));
    EXPECT_EQ(Balance(p), 250);
}

TEST_F(GrantsTest, ReferralIsPaidByTheServiceOnce) {
    Player& friendOf = SignedIn("referrer");
    Player& p = SignedIn("referred");
    PlayFabGateway& g = *p.gateway;
    engine::App::Scope s(*p.app);
    std::vector<bool> outcomes;
    g.ReferralCallback.Add([&](bool ok) { outcomes.push_back(ok); });
    g.SendReferral("0000000000000000", "Me");  // no such account
    g.SendReferral(friendOf.gateway->PlayFabID, "Me");
    g.SendReferral(friendOf.gateway->PlayFabID, "Me");  // again
    Settle();
    EXPECT_EQ(outcomes, (std::vector<bool>{false, true, false}));
    EXPECT_EQ(Balance(p), 500);
    EXPECT_EQ(g.Data.Coin, 500);
}

}  // namespace
}  // namespace gatewaytest
