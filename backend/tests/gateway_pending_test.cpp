// The gateway's pending rewards: what the tables report, the threshold that stores them, the VIP
// tenth at a game's end, the reset, the stored copies read back, and the trophy farm.
#include <gtest/gtest.h>

#include "backend/tests/GatewayRig.h"
#include "core/constants/Keys.h"
#include "core/crypto/AES.h"

namespace gatewaytest {
namespace {

// Pending trophies and XP are taken through adding, release, reset and restore on a single
// gateway, and the values in memory are compared with the encrypted copies in the app's prefs.
// SetUp signs the player in and keeps that app's scope open until TearDown, so the tests can call
// the gateway and the prefs directly. After the sign-in nothing here waits for the service:
// results are read right after each call. Clear and Vip set the starting state between cases.
class PendingTest : public GatewayRig {
protected:
    Player* p = nullptr;
    PlayFabGateway* g = nullptr;
    // Optional because the scope needs an app, and there is none until SetUp has signed the player
    // in.
    std::optional<engine::App::Scope> scope;

    void SetUp() override {
        p = &SignedIn("pending", "pender");
        g = p->gateway;
        scope.emplace(*p->app);
    }
    void TearDown() override { scope.reset(); }

    engine::Prefs& prefs() { return p->app->prefs(); }
    // std::stoi throws when the decrypted text does not start with a number, so this is for keys
    // that are expected to be stored.
    int Stored(const char* key) { return std::stoi(AES::DecryptString(prefs().GetString(key))); }
    void Clear() {
        g->ResetTrophyAndXP();
        // The flag is cleared by hand because it decides whether a release adds the VIP tenth.
        g->EarnRewards = false;
    }
    void Vip(bool on) {
        // The expiry is counted from the gateway's own Now, not from the clock of the machine.
        if (on) g->VipExpiry = g->Now + std::chrono::hours(24 * 7);
        else g->VipExpiry.reset();
    }
};

TEST_F(PendingTest, AmountsAreStoredOnceAboveThirtyWithTheBonusOfATableThatIsNotFriendly) {
    // Passing false means the table is not friendly, which adds 2 trophies: 5 + 2 = 7, and the
    // next call gives 7 + 21 + 2 = 30.
    g->AddNewTrophy(5, false);
    EXPECT_EQ(g->NewTrophy, 7);
    EXPECT_FALSE(prefs().HasKey(Keys::TrophyEarn));
    g->AddNewTrophy(21, false);  // 30: not above
    EXPECT_FALSE(g->EarnRewards);
    EXPECT_FALSE(prefs().HasKey(Keys::TrophyEarn));
    // A friendly table adds no bonus, so 30 + 1 = 31 is the first total above the threshold.
    g->AddNewTrophy(1, true);  // 31
    EXPECT_TRUE(g->EarnRewards);
    EXPECT_EQ(Stored(Keys::TrophyEarn), 31);

    Clear();
    g->AddNewXP(29, true);
    g->AddNewXP(0, true);
    EXPECT_FALSE(prefs().HasKey(Keys::XPEarn));
    g->AddNewXP(1, false);  // 29 + 1 + 1
    EXPECT_EQ(Stored(Keys::XPEarn), 31);
}

TEST_F(PendingTest, VipTenthIsIntegerAndOnlyBeforeTheRewardsAreMarked) {
    struct Case {
        int xp;
        bool vip, marked;
        int after;
    };
    const std::vector<Case> cases = {
        {25, true, false, 27},  // 25 / 10 = 2
        {9, true, false, 9},    // a tenth of 9 is 0
        {109, true, false, 119},
        {25, false, false, 25},
        {25, true, true, 25},  // already marked during the game
    };
    for (const auto& c : cases) {
        Clear();
        // Set directly, since AddNewXP could add its bonus and store a copy before the release.
        g->NewXP = c.xp;
        g->EarnRewards = c.marked;
        Vip(c.vip);
        g->ReleaseRewards();
        EXPECT_EQ(g->NewXP, c.after) << c.xp << c.vip << c.marked;
        EXPECT_TRUE(g->EarnRewards);
        EXPECT_EQ(Stored(Keys::XPEarn), c.after);
        // The first release marked the rewards. Without that mark, 27 would grow again to 27 + 27
        // / 10 = 29.
        g->ReleaseRewards();  // a second release adds nothing
        EXPECT_EQ(g->NewXP, c.after);
    }
}

TEST_F(PendingTest, ReleaseWithNothingPendingStoresZerosAndResetDropsEverything) {
    g->ReleaseRewards();
    EXPECT_FALSE(g->EarnRewards);
    EXPECT_EQ(Stored(Keys::TrophyEarn), 0);
    EXPECT_EQ(Stored(Keys::XPEarn), 0);

    g->NewTrophy = 40;
    g->NewXP = 12;
    g->PenaltyRelieve = 5;
    g->ReleaseRewards();
    g->ResetTrophyAndXP();
    EXPECT_EQ(g->NewTrophy, 0);
    EXPECT_EQ(g->NewXP, 0);
    EXPECT_EQ(g->PenaltyRelieve, 0);
    EXPECT_FALSE(prefs().HasKey(Keys::TrophyEarn));
    EXPECT_FALSE(prefs().HasKey(Keys::XPEarn));
}

TEST_F(PendingTest, StoredRewardsComeBackAndADamagedCopyIsRefused) {
    g->NewTrophy = 33;
    g->NewXP = 41;
    g->ReleaseRewards();
    // Zeroing the fields stands for a restart: only the stored copies can bring the amounts back.
    g->NewTrophy = g->NewXP = 0;
    EXPECT_TRUE(g->RestorePendingRewards());
    EXPECT_EQ(g->NewTrophy, 33);
    EXPECT_EQ(g->NewXP, 41);

    // Only the XP copy is damaged. The trophies still return, the result is false, and the failure
    // appears as a logged exception instead of reaching the caller.
    prefs().SetString(Keys::XPEarn, "not base64 at all");
    g->NewTrophy = g->NewXP = 0;
    EXPECT_FALSE(g->RestorePendingRewards());
    EXPECT_EQ(g->NewTrophy, 33);
    EXPECT_EQ(g->NewXP, 0);
    EXPECT_GE(p->Count("", engine::LogType::Exception), 1);
}

TEST_F(PendingTest, OpponentsAreASetWithoutTheOwnIdAndTheFarmCountsRecentMeetings) {
    for (const std::string& id : std::vector<std::string>{"A", "A", "", g->PlayFabID, "B"}) g->AddNewOpponent(id);
    EXPECT_EQ(g->NewOpponents, (std::set<std::string>{"A", "B"}));

    // A was met once, B twice, C three times and D four times. Up to one meeting gives 2, two or
    // three give 1, and four give 0; an empty id and the player's own id also give 0.
    g->RecentOpponents = {"A", "B", "B", "C", "C", "C", "D", "D", "D", "D"};
    struct Case {
        std::string id;
        int farm;
    };
    for (const Case& c : std::vector<Case>{{"X", 2}, {"A", 2}, {"B", 1}, {"C", 1}, {"D", 0}, {"", 0}, {g->PlayFabID, 0}})
        EXPECT_EQ(g->GetTrophyFarm(c.id), c.farm) << c.id;
}

}  // namespace
}  // namespace gatewaytest
