// The wallet view on the local service: the counter's count, the welcome bonus, the daily
// calendar, the inventory dialogs and the referral entry, each pressed twice.
#include <gtest/gtest.h>

#include "core/constants/Keys.h"
#include "core/presentation/Localization.h"
#include "economy/CoinManager.h"
#include "economy/DailyRewards.h"
#include "economy/ItemManager.h"
#include "economy/LowCoin.h"
#include "economy/ReferralScript.h"
#include "economy/WalletPanels.h"
#include "economy/tests/RewardsRig.h"
#include "platform/backend/CatalogItem.h"
#include "platform/backend/Client.h"

namespace rewardstest {
namespace {

class WalletTest : public RewardsRig {
protected:
    WalletPanels::WalletView Wallet(Player& p) {
        engine::App::Scope s(*p.app);
        return WalletPanels::Build(canvas);
    }
};

// The counter counts from the previous target in whole steps: a change under 40 one by one, 80
// in steps of 2; a second change jumps to the first target first.
TEST_F(WalletTest, CounterCountsInStepsAndJumpsToThePreviousTarget) {
    Player& p = Lobby("counter");
    auto v = Wallet(p);
    Step();
    engine::App::Scope s(*p.app);
    CoinManager& c = *v.coins;
    c.SetPlayerCoin(100);
    struct Case {
        int change;
        int steps;
    };
    for (const Case& k : {Case{79, 79}, Case{80, 40}, Case{-40, 40}, Case{0, 0}}) {
        const int start = c.CurrentCoinValue;
        std::vector<std::string> shown;
        c.AnimateCoin(k.change, false);
        shown.push_back(c.CurrentCoinText->text);
        for (int i = 0; i < 200 && c.Counting(); ++i) {
            Step();
            shown.push_back(c.CurrentCoinText->text);
        }
        EXPECT_EQ(c.CurrentCoinText->text, std::to_string(start + k.change)) << k.change;
        std::set<std::string> distinct(shown.begin(), shown.end());
        EXPECT_EQ(static_cast<int>(distinct.size()), std::max(1, k.steps)) << k.change;
    }
    c.AnimateCoin(1000, false);
    Step(3);
    c.AnimateCoin(10, false);  // the first count is cut short
    EXPECT_EQ(std::stoi(c.CurrentCoinText->text), 100 + 79 + 80 - 40 + 1000 + 1);
    EXPECT_EQ(c.CoinChangedValue->text, "+10");

    // Sounds: the big coin sound above 1000.
    ui::AudioClips::ClearHistory();
    c.AnimateCoin(1000, true);
    c.AnimateCoin(1001, true);
    c.AnimateCoin(-40, true);
    EXPECT_EQ(Played("Register"), 1);
    EXPECT_EQ(c.CoinChangedValue->text, "-40");
}

TEST_F(WalletTest, EntryFeeGateIsTheShownBalance) {
    Player& p = Lobby("fee");
    auto v = Wallet(p);
    engine::App::Scope s(*p.app);
    v.coins->SetPlayerCoin(40);
    EXPECT_TRUE(v.coins->HasEnoughCoinForGame());
    v.coins->SetPlayerCoin(39);
    EXPECT_FALSE(v.coins->HasEnoughCoinForGame());
}

// A new guest sees the welcome dialog once; a double tap on its button pays the service's bonus
// once, and the counter shows it.
TEST_F(WalletTest, WelcomeBonusOnceForADoubleTap) {
    Player& p = Lobby("welcome");
    ASSERT_TRUE(p.gateway->NewlyCreated);
    auto v = Wallet(p);
    Step();
    engine::App::Scope s(*p.app);
    ASSERT_TRUE(v.coins->RewardPanel->activeSelf());
    EXPECT_NE(v.coins->RewardText->text.find("2000"), std::string::npos);
    EXPECT_FALSE(p.gateway->NewlyCreated);
    auto* claim = v.coins->RewardPanel->transform().Find("Claim")->gameObject()->GetComponent<ui::Button>();
    claim->Click();
    claim->Click();
    Settle();
    Run(1.5);
    EXPECT_EQ(Balance(p), 2000);
    EXPECT_EQ(p.Sent("ExecuteFunction"), 1);
    EXPECT_EQ(v.coins->CurrentCoinText->text, "2000");
    EXPECT_FALSE(v.coins->RewardPanel->activeSelf());
}

TEST_F(WalletTest, AFailedWelcomeClaimKeepsTheDialogForAnotherTry) {
    Player& p = Lobby("retry");
    auto v = Wallet(p);
    Step();
    engine::App::Scope s(*p.app);
    backend::Client::For(*p.app).ForceNextError("ExecuteFunction", gatewaytest::Code::ServiceUnavailable);
    v.coins->ClaimRewardToPlayer();
    Settle();
    EXPECT_TRUE(v.coins->RewardPanel->activeSelf());
    EXPECT_EQ(v.coins->RewardAmount, 2000);
    v.coins->ClaimRewardToPlayer();
    Settle();
    EXPECT_EQ(Balance(p), 2000);
}

// The calendar claims the due day once per service day; the counter shows the service's coins.
TEST_F(WalletTest, DailyRewardClaimedOncePerDay) {
    Player& p = Lobby("daily");
    auto v = Wallet(p);
    Step();
    engine::App::Scope s(*p.app);
    DailyRewards& d = *v.daily;
    EXPECT_EQ(d.AvailableDay(), 1);
    EXPECT_TRUE(d.ClaimButton->interactable);
    v.coins->SetPlayerCoin(0);
    d.ClaimPrize();
    d.ClaimPrize();  // a double tap while the first is on its way
    Settle();
    Run(1);
    EXPECT_EQ(Balance(p), 100);
    EXPECT_EQ(v.coins->CurrentCoinText->text, "100");
    EXPECT_EQ(d.AvailableDay(), 0);
    EXPECT_FALSE(d.ClaimButton->interactable);
    EXPECT_TRUE(p.Logged("Reward [100] Claimed!"));
    d.ClaimPrize();
    Settle();
    EXPECT_EQ(p.Sent("ExecuteFunction"), 1);

    // The next day (the gateway's clock) is day 2.
    p.gateway->Now += std::chrono::hours(24);
    EXPECT_EQ(d.AvailableDay(), 2);
    p.gateway->Now += std::chrono::hours(24);
    EXPECT_EQ(d.AvailableDay(), 1) << "a missed day starts the week again";
}

// An award and a coin pack are each redeemed with their own item and coins: the pack does not
// swallow the award.
TEST_F(WalletTest, AwardAndPackKeepTheirOwnState) {
    Player& p = Lobby("items");
    const std::string id = p.gateway->PlayFabID;
    backend::CatalogItem award;
    award.itemId = "Award";
    award.itemClass = "Award";
    award.displayName = "300";
    const std::string awardId = Admin().GrantCustomItem(id, award);
    Admin().GrantItem(id, "CoinPack2");
    backend::CatalogItem message;
    message.itemId = "Message";
    message.itemClass = "Message";
    message.displayName = "Hello|\u0633\u0644\u0627\u0645";
    Admin().GrantCustomItem(id, message);
    {
        engine::App::Scope s(*p.app);
        p.gateway->GetPlayerInfo(id);
    }
    Settle();
    auto v = Wallet(p);
    Step();
    engine::App::Scope s(*p.app);
    Localization::Default().CurrentLanguage = Language::Farsi;
    v.items->HandleItems();
    Localization::Default().CurrentLanguage = Language::English;
    EXPECT_TRUE(v.items->PrizePanel->activeSelf());
    EXPECT_TRUE(v.items->ShopItemsPanel->activeSelf());
    EXPECT_TRUE(v.items->CoinPackPictures[1]->activeSelf());
    EXPECT_EQ(v.items->ContentText->text, "\u0633\u0644\u0627\u0645");
    EXPECT_EQ(v.items->CurrentAwardInstanceId, awardId);
    const long long before = Balance(p);
    v.coins->SetPlayerCoin(static_cast<int>(before));
    v.items->UseShopItem();
    v.items->UseShopItem();
    Settle();
    const long long afterPack = Balance(p);
    EXPECT_GT(afterPack, before);
    v.items->UseAwardItem();
    v.items->UseAwardItem();
    Settle();
    EXPECT_EQ(Balance(p), afterPack + 300);
    Run(2);
    EXPECT_EQ(v.coins->CurrentCoinText->text, std::to_string(afterPack + 300));
    v.items->UseItemMessage();
    Settle();
    EXPECT_EQ(p.Count("", engine::LogType::Error), 0);
}

TEST_F(WalletTest, VipCelebrationOncePerMembership) {
    Player& p = Lobby("vip");
    auto v = Wallet(p);
    Step();
    engine::App::Scope s(*p.app);
    p.gateway->VipExpiry = p.gateway->Now + std::chrono::hours(24 * 7);
    v.items->HandleItems();
    EXPECT_TRUE(v.items->VIPPanel->activeSelf());
    EXPECT_EQ(p.app->prefs().GetString(Keys::VIP), "True");
    Run(3.5);
    EXPECT_EQ(Played("Fire"), 1);
    v.items->VIPPanel->SetActive(false);
    v.items->HandleItems();
    EXPECT_FALSE(v.items->VIPPanel->activeSelf());
}

// The service pays the referral when it takes the claim; the bonus dialog only shows it.
TEST_F(WalletTest, ReferralPaidOnceAndBadCodesRefused) {
    Player& referrer = Lobby("referrer");
    Player& p = Lobby("referred");
    auto v = Wallet(p);
    Step();
    engine::App::Scope s(*p.app);
    v.referral->gameObject()->SetActive(true);
    ReferralScript& r = *v.referral;
    r.ReferralCode->SetText("not a code");
    r.SendReferral();
    EXPECT_TRUE(v.errorDialog->isOn());
    v.errorDialog->CloseWindow();
    r.ReferralCode->SetText(Utils::DecodeEncodeID(referrer.gateway->PlayFabID, true));
    r.SendReferral();
    r.SendReferral();  // pressed again before the answer
    Settle();
    EXPECT_EQ(Balance(p), 500);
    EXPECT_TRUE(v.referralPrize->activeSelf());
    EXPECT_TRUE(p.gateway->Data.ReferralTo);
    v.coins->SetPlayerCoin(0);
    r.ReceiveReferralBonus();
    r.ReceiveReferralBonus();
    Run(1);
    EXPECT_EQ(v.coins->CurrentCoinText->text, "500");
    EXPECT_EQ(Balance(p), 500);
}

// A clan and a name change are charged by the service with the change: the counter follows the
// service's balance and nothing is taken a second time.
TEST_F(WalletTest, ChargesMadeByTheServiceAreShownNotTakenAgain) {
    Player& p = Lobby("payer");
    Admin().AddCoins(p.gateway->PlayFabID, 20000);
    for (const char* key : {"Shelem_XP", "Shelem_Level"}) Admin().SetUserData(p.gateway->PlayFabID, key, key[7] == 'X' ? "0" : "20", true);
    {
        engine::App::Scope s(*p.app);
        p.gateway->GetPlayerInfo(p.gateway->PlayFabID);
    }
    Settle();
    auto v = Wallet(p);
    Step();
    {
        engine::App::Scope s(*p.app);
        v.coins->SetPlayerCoin(20000);
        p.gateway->CreateGroup("Payers", "", 5, nullptr);
    }
    Settle();
    EXPECT_EQ(Balance(p), 15000);
    {
        engine::App::Scope s(*p.app);
        p.gateway->UpdateNameInGame("Payer First", false);  // the first change is free
    }
    Settle();
    {
        engine::App::Scope s(*p.app);
        p.gateway->UpdateNameInGame("Payer Second", false);
    }
    Settle();
    EXPECT_EQ(Balance(p), 12000);
    Run(2);
    EXPECT_EQ(v.coins->CurrentCoinText->text, "12000");
}

TEST_F(WalletTest, LowCoinBuyButtonNeedsALevelAboveOne) {
    Player& p = Lobby("low");
    auto v = Wallet(p);
    engine::App::Scope s(*p.app);
    for (int level : {1, 2}) {
        p.gateway->Data.HokmLevel = level;
        v.lowCoin->gameObject()->SetActive(true);
        EXPECT_EQ(v.lowCoin->BuyButton->activeSelf(), level > 1);
        v.lowCoin->gameObject()->SetActive(false);
    }
}

}  // namespace
}  // namespace rewardstest
