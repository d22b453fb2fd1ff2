// VIP and the sale offers on the local services: the panel shows and sends the service's prices
// and refund even where the app's own figures differ, a membership bought and cancelled pays
// exactly the refund shown, the bundle is bought at the catalogue's price whatever its price text
// says, turned-down offers stay away, and the discount rounding.
#include <gtest/gtest.h>

#include "core/constants/Keys.h"
#include "economy/SaleOperations.h"
#include "economy/SaleScreen.h"
#include "economy/Store.h"
#include "economy/StoreScreen.h"
#include "economy/VipItem.h"
#include "economy/VipOperations.h"
#include "economy/VipScreen.h"
#include "economy/tests/EconomyRig.h"
#include "platform/backend/CatalogItem.h"

namespace economytest {
namespace {

// Runs the VIP panel and the sale offers against the local service and compares what they show
// with what the service then charges or pays. Catalogue entries and title data go in first, then a
// player is made and the screens are built inside that player's app. Opening a panel sends its
// requests and Settle lets the answers arrive, so a check placed before Settle sees the waiting
// state. The VIP and sale screens share one store, which is where a purchase short of coins turns
// for more.
class VipSaleTest : public EconomyRig {
protected:
    // Sets the service's price only: after PriceVip(1, 21000) the service sells VIP1 for 21000
    // while GetVipCost(1) in the app still answers 18000.
    void PriceVip(int index, std::int64_t price) {
        backend::CatalogItem vip;
        vip.itemId = "VIP" + std::to_string(index);
        vip.itemClass = "VIP";
        vip.displayName = vip.itemId;
        vip.price = price;
        Admin().PutCatalogItem(vip);
    }
    struct Screens {
        StoreScreen store;
        VipOperations* vip = nullptr;
        SaleOperations* sale = nullptr;
    };
    // The store comes first because the other two screens are handed its store component. The
    // scope ends on return, so a test opens its own scope before it touches the screens.
    Screens Build(Player& p) {
        engine::App::Scope s(*p.app);
        Screens out;
        out.store = StoreScreen::Build(nullptr);
        out.vip = VipScreen::Build(nullptr, out.store.store);
        out.sale = SaleScreen::Build(nullptr, out.store.store);
        return out;
    }
    // Switching the panel off first makes the second call a real activation even when the panel is
    // already open, so it loads its figures afresh.
    static void ShowPanel(VipOperations* vip) {
        vip->gameObject()->SetActive(false);
        vip->gameObject()->SetActive(true);
    }
};

// The service sells VIP1 for 21000 (its catalogue), where the app's built-in price is 18000.
TEST_F(VipSaleTest, AMembershipIsBoughtAndCancelledAtTheServicesFigures) {
    PriceVip(1, 21000);
    Player& p = Shopper("member", "Shelem", 5, 100000);
    Screens ui = Build(p);
    engine::App::Scope s(*p.app);
    // If both sides agreed on the price, the checks for 21000 could not tell which of them it came
    // from.
    ASSERT_EQ(p.gateway->GetVipCost(1), 18000) << "the app's own arithmetic differs here";

    ShowPanel(ui.vip);
    EXPECT_TRUE(Shown(ui.vip->gameObject(), "Box/PurchaseItems"));
    EXPECT_FALSE(Shown(ui.vip->gameObject(), "Box/CancelItems"));
    // The price waits for the service's answer, while the duration is known at once.
    EXPECT_EQ(TextAt(ui.vip->gameObject(), "Box/PurchaseItems/VipItem1/Price"), "...");
    EXPECT_EQ(TextAt(ui.vip->gameObject(), "Box/PurchaseItems/VipItem1/Duration"), "30 days");
    ui.vip->BuyMembership(1);  // before the prices came: nothing
    EXPECT_FALSE(Shown(ui.vip->gameObject(), "PurchaseConfirmation"));
    Settle();
    EXPECT_EQ(TextAt(ui.vip->gameObject(), "Box/PurchaseItems/VipItem1/Price"), "21000");
    EXPECT_EQ(TextAt(ui.vip->gameObject(), "Box/PurchaseItems/VipItem0/Price"), "5000");
    Picture(*p.app, "vip-panel");

    ASSERT_TRUE(Press(ui.vip->gameObject(), "Box/PurchaseItems/VipItem1/Buy"));
    ASSERT_TRUE(Shown(ui.vip->gameObject(), "PurchaseConfirmation"));
    EXPECT_EQ(TextAt(ui.vip->gameObject(), "PurchaseConfirmation/Box/Text"), "Buy for 21000 coins?");
    std::vector<std::pair<std::string, int>> bought;
    // Added before Accept so the purchase cannot be missed. Comparing the whole list also proves
    // that exactly one purchase was reported.
    p.gateway->PurchaseItemCallback.Add([&](const std::string& id, int price) { bought.emplace_back(id, price); });
    ASSERT_TRUE(Press(ui.vip->gameObject(), "PurchaseConfirmation/Box/Accept"));
    // The panel closes on the press itself, before the service has answered, so it has to be shown
    // again for the member's view.
    EXPECT_FALSE(ui.vip->gameObject()->activeSelf());
    Settle();
    EXPECT_EQ(Balance(p), 100000 - 21000);
    ASSERT_TRUE(p.gateway->VipStatus());
    EXPECT_EQ(bought, (std::vector<std::pair<std::string, int>>{{"VIP1", 21000}}));

    // A member: the refund the service would pay now, and the days left.
    ShowPanel(ui.vip);
    Settle();
    EXPECT_TRUE(Shown(ui.vip->gameObject(), "Box/CancelItems"));
    EXPECT_EQ(TextAt(ui.vip->gameObject(), "Box/CancelItems/TimeLeft"), "30 days left");
    // Copied before cancelling, so the balance is later held against the figure the player was
    // promised: 21000 / 2 = 10500, already a multiple of ten, plus 10 gives 10510.
    const int shown = ui.vip->RefundAmount;
    EXPECT_EQ(shown, 10510) << "half of 21000 for a whole month left, to ten, plus ten";
    EXPECT_NE(shown, p.gateway->VipRefundCoin()) << "the app's own arithmetic differs here";
    EXPECT_EQ(TextAt(ui.vip->gameObject(), "Box/CancelItems/RefundAmount"), "10510");
    ASSERT_TRUE(Press(ui.vip->gameObject(), "Box/CancelItems/Cancel"));
    EXPECT_EQ(TextAt(ui.vip->gameObject(), "PurchaseConfirmation/Box/Text"),
              "Cancel your membership and get 10510 coins back?");
    ASSERT_TRUE(Press(ui.vip->gameObject(), "PurchaseConfirmation/Box/Accept"));
    Settle();
    EXPECT_FALSE(p.gateway->VipStatus());
    EXPECT_EQ(Balance(p), 100000 - 21000 + shown);
    // The gateway's own coin count must follow the refund too, not just the service's balance.
    EXPECT_EQ(p.gateway->Data.Coin, Balance(p));
}

TEST_F(VipSaleTest, AShortfallOffersCoinsAndARedeemedPackResumesTheChosenDuration) {
    Player& p = Shopper("saver", "Hokm", 3, 6000);
    Screens ui = Build(p);
    engine::App::Scope s(*p.app);
    ShowPanel(ui.vip);
    Settle();
    ui.vip->BuyMembership(1);  // 18000 of 6000
    EXPECT_TRUE(Shown(ui.store.root, "GoToCoinConfirmation"));
    // The shortfall, not the price: 18000 - 6000 = 12000.
    EXPECT_EQ(ui.store.store->AmountOfCoinNeeded, 12000);
    const std::string pack = Admin().GrantItem(p.gateway->PlayFabID, "CoinPack2");  // 15000
    // The pack brings the balance to 6000 + 15000 = 21000, enough for the 18000 membership that
    // was waiting.
    p.gateway->ConsumeCoinpack(pack, 15000);
    Settle();
    EXPECT_TRUE(Shown(ui.vip->gameObject(), "PurchaseConfirmation")) << "the purchase resumes";
    EXPECT_EQ(TextAt(ui.vip->gameObject(), "PurchaseConfirmation/Box/Text"), "Buy for 18000 coins?");
    // A purchase that did not wait for coins is not offered again by a later pack.
    ui.vip->CancelConfirmation();
    // The 21000 coins are still unspent and cover this cheaper membership, so it goes straight to
    // its confirmation and leaves nothing waiting for a pack.
    ui.vip->BuyMembership(0);
    ui.vip->CancelConfirmation();
    const std::string pack2 = Admin().GrantItem(p.gateway->PlayFabID, "CoinPack1");
    p.gateway->ConsumeCoinpack(pack2, 5000);
    Settle();
    EXPECT_FALSE(Shown(ui.vip->gameObject(), "PurchaseConfirmation"));
}

TEST_F(VipSaleTest, TheSevenDayDurationResumesLikeTheOthers) {
    Player& p = Shopper("weekly", "Hokm", 3, 0);
    Screens ui = Build(p);
    engine::App::Scope s(*p.app);
    ShowPanel(ui.vip);
    Settle();
    // Index 0 is a real choice, so a waiting purchase of 0 must not be mistaken for no purchase
    // waiting.
    ui.vip->BuyMembership(0);
    EXPECT_TRUE(Shown(ui.store.root, "GoToCoinConfirmation"));
    const std::string pack = Admin().GrantItem(p.gateway->PlayFabID, "CoinPack2");  // 15000
    p.gateway->ConsumeCoinpack(pack, 15000);
    Settle();
    EXPECT_TRUE(Shown(ui.vip->gameObject(), "PurchaseConfirmation")) << "the 7-day purchase resumes";
}

TEST_F(VipSaleTest, TheBundleIsTakenAtTheServicesPriceAndTurnedDownOffersStayAway) {
    backend::CatalogItem bundle;
    bundle.itemId = "DeckBundle1";
    bundle.itemClass = "Bundle";
    bundle.displayName = "DeckBundle1";
    bundle.price = 30000;
    bundle.bundle = {"BackGround3", "CardFront2", "CardBack21"};
    Admin().PutCatalogItem(bundle);
    Admin().SetTitleData("SaleBundle", "DeckBundle1,x");
    Admin().SetTitleData("SaleBundleText", "Three for less|سه تا با تخفیف");
    // The second figure belongs to VIP1: the panel shows 12600 against its usual 18000, which is
    // 30% off.
    Admin().SetTitleData("SaleRoyal", "4000,12600,50000,100000");
    // The English text stands before the bar and the Farsi after it; the panel is expected to show
    // the first half.
    Admin().SetTitleData("SaleRoyalText", "VIP on sale|وی‌آی‌پی حراج");
    Admin().SetTitleData("SaleStore", "1");
    Player& p = Shopper("collector", "Shelem", 5, 50000);
    Screens ui = Build(p);
    engine::App::Scope s(*p.app);
    ui.sale->gameObject()->SetActive(true);
    Settle();
    engine::GameObject* sales = ui.sale->gameObject();
    EXPECT_TRUE(Shown(sales, "SaleStore"));
    EXPECT_TRUE(Shown(sales, "SaleVIP"));
    ASSERT_TRUE(Shown(sales, "SaleVIPPanel"));
    EXPECT_EQ(TextAt(sales, "SaleVIPPanel/Box/OldPrice"), "18000");
    EXPECT_EQ(TextAt(sales, "SaleVIPPanel/Box/NewPrice"), "12600");
    EXPECT_EQ(TextAt(sales, "SaleVIPPanel/Box/Discount/Amount"), "30%");
    EXPECT_EQ(TextAt(sales, "SaleVIPPanel/Box/Text"), "VIP on sale");
    ASSERT_TRUE(Shown(sales, "BundleObjects"));
    EXPECT_EQ(TextAt(sales, "BundleObjects/Box/OldPrice"), "38000");
    EXPECT_EQ(TextAt(sales, "BundleObjects/Box/NewPrice"), "30000");
    // 8000 off 38000 is about 21%, shown to the nearest five as 20%.
    EXPECT_EQ(TextAt(sales, "BundleObjects/Box/Discount/Amount"), "20%");
    // The cards are dealt over many steps, so the fourth one is read only after the dealing has
    // had time to reach it.
    Step(150);  // the preview deals its cards
    EXPECT_EQ(ui.sale->DemoCards[3]->sprite, "CardFront/2/48");
    Picture(*p.app, "sale-bundle");

    // The price is the catalogue's answer, not what the price text holds.
    ui.sale->NewPriceBundle->text = "1";
    ASSERT_TRUE(Press(sales, "BundleObjects/Box/Buy"));
    EXPECT_EQ(TextAt(sales, "PurchaseConfirmation/Box/Text"), "Buy for 30000 coins?");
    ASSERT_TRUE(Press(sales, "PurchaseConfirmation/Box/Accept"));
    Settle();
    EXPECT_EQ(Balance(p), 20000);
    EXPECT_TRUE(Shown(sales, "SuccessfulPurchase"));
    // Buying the bundle also puts it to use, in both games and not only the one this player was
    // made with. The stored numbers are those ending the item ids: 3, 2 and 21.
    for (const char* key : {Keys::BackGroundChoiceShelem, Keys::BackGroundChoiceHokm})
        EXPECT_EQ(p.app->prefs().GetInt(key, 0), 3);
    for (const char* key : {Keys::CardFrontChoiceShelem, Keys::CardFrontChoiceHokm})
        EXPECT_EQ(p.app->prefs().GetInt(key, 0), 2);
    for (const char* key : {Keys::CardBackChoiceShelem, Keys::CardBackChoiceHokm})
        EXPECT_EQ(p.app->prefs().GetInt(key, 0), 21);
    EXPECT_EQ(ui.sale->SoldCardsFront[0]->sprite, "CardFront/2/52");

    // Turned down: a later lobby shows neither offer panel, but the VIP sale button stays.
    ui.sale->RejectBundleOffer();
    // Asked without an instance: the refusal must outlive the screen that recorded it, as the
    // newly built one below has to respect it.
    EXPECT_TRUE(SaleOperations::OfferDenied());
    SaleOperations* later = SaleScreen::Build(nullptr, ui.store.store);
    later->gameObject()->SetActive(true);
    Settle();
    EXPECT_FALSE(Shown(later->gameObject(), "SaleVIPPanel"));
    EXPECT_FALSE(Shown(later->gameObject(), "BundleObjects"));
    EXPECT_TRUE(Shown(later->gameObject(), "SaleVIP"));
}

TEST_F(VipSaleTest, ABundleIsNotOfferedForWhatThePlayerOwnsOrHisLevelUnlocks) {
    backend::CatalogItem bundle;
    bundle.itemId = "DeckBundle2";
    bundle.itemClass = "Bundle";
    bundle.displayName = "DeckBundle2";
    bundle.price = 9000;
    bundle.bundle = {"BackGround1", "CardBack2"};  // background 1 needs level 5
    Admin().PutCatalogItem(bundle);
    Admin().SetTitleData("SaleBundle", "DeckBundle2");
    // Level 6 is past the level 5 that background 1 needs, and 50000 coins cover the 9000, so the
    // price cannot be why the bundle stays hidden.
    Player& p = Shopper("veteran", "Hokm", 6, 50000);
    Screens ui = Build(p);
    engine::App::Scope s(*p.app);
    ui.sale->gameObject()->SetActive(true);
    Settle();
    EXPECT_FALSE(Shown(ui.sale->gameObject(), "BundleObjects"));
    // This test sets no SaleRoyal, so title data carried over from another test would make the
    // button appear.
    EXPECT_FALSE(Shown(ui.sale->gameObject(), "SaleVIP")) << "no VIP sale list";
}

TEST(SaleDiscount, RoundsToFivesWithinFiveAndNinetyFive) {
    // 13000 of 18000 is 27.8% off and shows 30; 12150 is exactly 32.5% and goes up to 35; 9700 of
    // 10000 is 3% and shows 5. A price of 0 would be 100% but stops at 95, and an old price of 0
    // also gives 95, a case that must not reach a division.
    struct Case {
        int old, now, shown;
    } cases[] = {{18000, 12600, 30}, {18000, 13000, 30}, {18000, 12150, 35}, {10000, 9700, 5},
                 {18000, 0, 95},     {0, 500, 95},       {38000, 30000, 20}};
    for (const auto& c : cases) EXPECT_EQ(SaleOperations::Discount(c.old, c.now), c.shown) << c.old << " " << c.now;
}

}  // namespace
}  // namespace economytest
