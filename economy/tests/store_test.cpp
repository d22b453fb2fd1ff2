// The store on the local services: a card back bought at its table price once its level is out of
// reach, chosen for the running game only and drawn at the next table; items refused by level,
// by the coins, and by the service; the coin offer with its shortfall in the web-shop address.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/animation/CardAnimator.h"
#include "core/cards/Card.h"
#include "core/constants/Costs.h"
#include "core/constants/Keys.h"
#include "core/constants/Levels.h"
#include "economy/BackGroundChoice.h"
#include "economy/CardBackChoice.h"
#include "economy/CardFrontChoice.h"
#include "economy/Store.h"
#include "economy/StoreScreen.h"
#include "economy/tests/EconomyRig.h"
#include "modes/hokm/scenes/SinglePlayerHokmScene.h"
#include "platform/backend/CatalogItem.h"

namespace economytest {
namespace {

class StoreTest : public EconomyRig {
protected:
    StoreScreen OpenStore(Player& p, int page = 2) {
        engine::App::Scope s(*p.app);
        StoreScreen screen = StoreScreen::Build(nullptr, page);
        screen.store->OpenURL = [this](const std::string& url) { opened.push_back(url); };
        screen.Show(true);
        Step();
        return screen;
    }
    std::vector<std::string> opened;
};

TEST_F(StoreTest, ACardBackBoughtIsChosenForThisGameAndDrawnAtTheNextTable) {
    Player& p = Shopper("buyer", "Hokm", 2, 5000);
    StoreScreen store = OpenStore(p);
    engine::App::Scope s(*p.app);
    CardBackChoice* back = store.cardBacks[1];
    // Level 3 unlocks it; at level 2 it is locked and costs the table's price.
    EXPECT_EQ(back->LevelNeeded, Levels::CardBack[1]);
    EXPECT_EQ(back->Price, Costs::CardBack[1]);
    EXPECT_FALSE(back->ItemAvailable);
    EXPECT_TRUE(Shown(back->gameObject(), "Requirements"));
    EXPECT_EQ(TextAt(back->gameObject(), "Price"), "1000");
    EXPECT_TRUE(store.cardBacks[0]->ItemAvailable);
    EXPECT_TRUE(Shown(store.cardBacks[0]->gameObject(), "CardBackTick"));

    Picture(*p.app, "store");
    ASSERT_TRUE(back->gameObject()->GetComponent<ui::Button>()->Click());
    ASSERT_TRUE(Shown(store.root, "PurchaseConfirmation"));
    EXPECT_EQ(TextAt(store.root, "PurchaseConfirmation/Box/Text"), "Buy for 1000 coins?");
    ASSERT_TRUE(Press(store.root, "PurchaseConfirmation/Box/Accept"));
    EXPECT_FALSE(Shown(store.root, "PurchaseConfirmation"));
    Settle();

    EXPECT_EQ(Balance(p), 4000);
    EXPECT_EQ(p.gateway->Data.Coin, 4000);
    EXPECT_TRUE(back->ItemAvailable);
    EXPECT_TRUE(Shown(back->gameObject(), "CardBackTick"));
    EXPECT_FALSE(Shown(store.cardBacks[0]->gameObject(), "CardBackTick"));
    EXPECT_EQ(p.app->prefs().GetInt(Keys::CardBackChoiceHokm, 0), 1);
    EXPECT_FALSE(p.app->prefs().HasKey(Keys::CardBackChoiceShelem)) << "the other game keeps its choice";
    ASSERT_TRUE(Shown(store.root, "SuccessfulPurchase"));
    EXPECT_TRUE(Shown(store.root, "SuccessfulPurchase/Box/SoldCardsObject"));
    EXPECT_FALSE(Shown(store.root, "SuccessfulPurchase/Box/BackGroundObject"));
    for (const auto& img : store.store->SoldCards) EXPECT_EQ(img->sprite, "CardBack/1");
    Picture(*p.app, "store-bought");

    // Shown again, the store still knows it: owned, so available without the level.
    store.Show(false);
    store.Show(true);
    EXPECT_TRUE(back->ItemAvailable);
    EXPECT_TRUE(back->Owned());
    EXPECT_FALSE(Shown(back->gameObject(), "Requirements"));

    // The next table deals with it.
    Hokm::RegisterSinglePlayerScene(*p.app);
    p.app->LoadScene(Hokm::SinglePlayerSceneName);
    Step(240);
    auto* animator = engine::GameObject::FindObjectOfType<CardAnimator>();
    ASSERT_NE(animator, nullptr);
    EXPECT_EQ(animator->CardBackIndex, 1);
    int backs = 0;
    for (auto* card : engine::GameObject::FindObjectsOfType<Card>())
        if (card->spriteRenderer && card->spriteRenderer->sprite == "CardBack/1") ++backs;
    EXPECT_GT(backs, 0) << "no card shows the bought back";
}

TEST_F(StoreTest, LockedItemsAreRefusedUntilBoughtAndTheServiceRefusesAWrongPrice) {
    backend::CatalogItem dearer;
    dearer.itemId = "CardBack5";
    dearer.itemClass = "CardBack";
    dearer.displayName = "CardBack5";
    dearer.price = 9999;  // the catalogue's price moved away from the app's table
    Admin().PutCatalogItem(dearer);
    Admin().SetTitleData("Foroushgah", "https://shop.example/buy");
    Player& p = Shopper("window", "Shelem", 80, 5000);
    StoreScreen store = OpenStore(p);
    engine::App::Scope s(*p.app);

    // Card back 22 has no level: locked even at level 80; 28000 coins it cannot pay.
    CardBackChoice* rare = store.cardBacks[22];
    EXPECT_EQ(rare->LevelNeeded, -1);
    EXPECT_FALSE(rare->ItemAvailable);
    EXPECT_TRUE(Shown(rare->gameObject(), "Requirements"));
    EXPECT_FALSE(Shown(rare->gameObject(), "Requirements/Level")) << "no level to show";
    ASSERT_TRUE(rare->gameObject()->GetComponent<ui::Button>()->Click());
    EXPECT_FALSE(Shown(store.root, "PurchaseConfirmation"));
    EXPECT_TRUE(Shown(store.root, "GoToCoinConfirmation"));
    EXPECT_EQ(store.store->AmountOfCoinNeeded, 28000 - 5000);
    EXPECT_FALSE(p.app->prefs().HasKey(Keys::CardBackChoiceShelem)) << "a locked tile is not chosen";
    // The coin page, and the web shop with the shortfall (the player logs in from IR).
    ASSERT_TRUE(Press(store.root, "GoToCoinConfirmation/Box/Accept"));
    EXPECT_TRUE(Shown(store.root, "Page0Panel/TomanPanel"));
    EXPECT_FALSE(Shown(store.root, "Page0Panel/DollarPanel"));
    ASSERT_TRUE(Press(store.root, "Page0Panel/TomanPanel/WebShop"));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], "https://shop.example/buy?id=" + p.gateway->PlayFabID + "&c=23000");
    EXPECT_FALSE(p.gateway->LastDataUpdate.has_value()) << "the coins are reloaded on return";
    store.store->OnApplicationFocus(true);
    EXPECT_EQ(store.store->AmountOfCoinNeeded, 0);

    // Card back 5 (level 14) is free at level 80, but the service sells it at its catalogue's
    // price: a purchase at the app's table price is refused and nothing moves.
    EXPECT_TRUE(store.cardBacks[5]->ItemAvailable);
    Admin().AddCoins(p.gateway->PlayFabID, 100000);
    Reload(p);
    const std::size_t before = p.messages.size();
    p.gateway->PurchaseItemWithCoin("CardBack5", Costs::CardBack[5], "ShopItems");
    Settle();
    EXPECT_EQ(Balance(p), 105000);
    ASSERT_GT(p.messages.size(), before);
    EXPECT_FALSE(p.messages.back().second) << "the refusal reaches the player as a failure";
    EXPECT_FALSE(store.cardBacks[5]->Owned());
}

TEST_F(StoreTest, ALowPlayerWithoutCoinsIsToldSoAndOfferedNoCoins) {
    Player& p = Shopper("novice", "Hokm", 1, 900, 1);
    StoreScreen store = OpenStore(p, 1);
    engine::App::Scope s(*p.app);
    BackGroundChoice* bg = store.backgrounds[1];
    EXPECT_FALSE(bg->ItemAvailable);
    ASSERT_TRUE(bg->gameObject()->GetComponent<ui::Button>()->Click());
    EXPECT_FALSE(Shown(store.root, "GoToCoinConfirmation"));
    ASSERT_TRUE(Shown(store.root, "ErrorDialog"));
    EXPECT_EQ(TextAt(store.root, "ErrorDialog/Box/Description"), "You don't have enough coins.");
    EXPECT_EQ(store.store->AmountOfCoinNeeded, 1100);
    // The web shop is for players above level 1.
    store.store->RedirectToForoushgah();
    EXPECT_TRUE(opened.empty());
    EXPECT_EQ(p.Sent("PurchaseItem"), 0);
}

TEST_F(StoreTest, ABackgroundBoughtKeepsItsTickWhileTheCardTicksGoUntilShownAgain) {
    Player& p = Shopper("decorator", "Shelem", 2, 50000, 2);
    StoreScreen store = OpenStore(p, 1);
    engine::App::Scope s(*p.app);
    // Every page's tiles are live so their ticks can be seen together.
    for (auto& page : store.store->Panels) page->SetActive(true);
    Step();
    BackGroundChoice* bg = store.backgrounds[2];
    ASSERT_TRUE(bg->gameObject()->GetComponent<ui::Button>()->Click());
    ASSERT_TRUE(Press(store.root, "PurchaseConfirmation/Box/Accept"));
    Settle();
    EXPECT_EQ(Balance(p), 50000 - Costs::BackGround[2]);
    EXPECT_EQ(p.app->prefs().GetInt(Keys::BackGroundChoiceShelem, 0), 2);
    EXPECT_TRUE(Shown(bg->gameObject(), "BackGroundTick"));
    EXPECT_FALSE(Shown(store.backgrounds[0]->gameObject(), "BackGroundTick"));
    EXPECT_FALSE(Shown(store.cardBacks[0]->gameObject(), "CardBackTick"));
    EXPECT_FALSE(Shown(store.cardFronts[0]->gameObject(), "CardFrontTick"));
    EXPECT_TRUE(Shown(store.root, "SuccessfulPurchase/Box/BackGroundObject"));
    EXPECT_EQ(store.store->BackGround->sprite, "Background/2");
    store.Show(false);
    store.Show(true);
    EXPECT_TRUE(Shown(store.cardBacks[0]->gameObject(), "CardBackTick"));

    // A deck: its preview, then its success view with the jokers and the court cards.
    CardFrontChoice* deck = store.cardFronts[1];
    ASSERT_TRUE(Press(deck->gameObject(), "Detail"));
    EXPECT_TRUE(Shown(store.root, "PreviewPanel"));
    EXPECT_EQ(store.store->PreviewSprites[0]->sprite, "CardFront/1/0");
    store.store->ClosePreview();
    ASSERT_TRUE(deck->gameObject()->GetComponent<ui::Button>()->Click());
    ASSERT_TRUE(Press(store.root, "PurchaseConfirmation/Box/Accept"));
    Settle();
    std::vector<std::string> sold;
    for (const auto& img : store.store->SoldCards) sold.push_back(img->sprite);
    EXPECT_EQ(sold, (std::vector<std::string>{"CardFront/1/52", "CardFront/1/35", "CardFront/1/36", "CardFront/1/41",
                                              "CardFront/1/46", "CardFront/1/51", "CardFront/1/53"}));
    EXPECT_EQ(p.app->prefs().GetInt(Keys::CardFrontChoiceShelem, 0), 1);
}

}  // namespace
}  // namespace economytest
