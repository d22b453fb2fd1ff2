/*
 * Assembles the lobby store as one inactive object tree and returns plain pointers to its parts.
 * Build puts the Store component on the root, then fills in its references while it lays out the
 * header, the four pages and the pop-ups. Clicks on a tile go to the tile itself, page and
 * purchase buttons go to Store, and two plain closing buttons just hide their object. Pages must
 * exist before the tiles, which are parented to the page contents, and the tiles receive their
 * Store pointer at the end.
 */
#include "economy/StoreScreen.h"

#include <string>

#include "core/constants/Costs.h"
#include "economy/BackGroundChoice.h"
#include "economy/CardBackChoice.h"
#include "economy/CardFrontChoice.h"
#include "economy/ScreenKit.h"
#include "economy/Store.h"

namespace {
using namespace ScreenKit;
using engine::GameObject;
using engine::Vec2;

// What every tile has: its box and button, picture, price, tick and locked overlay.
template <class Tile>
Tile* BuildTile(GameObject* page, const std::string& name, Vec2 pos, Vec2 size, Vec2 pictureSize, int index,
                const char* tickName, bool withLevel) {
    GameObject* box = TableScene::Panel(page, name, {0, 1}, pos, size, BoxStyle());
    auto* button = box->AddComponent<ui::Button>();
    auto* tile = box->AddComponent<Tile>();
    // The handler captures a Ref and tests it at click time, so a click after the tile is gone
    // does nothing instead of using a stale pointer. The handlers in Build follow the same
    // pattern.
    engine::Ref<Tile> t(tile);
    button->onClick.Add([t] {
        if (t) t->OnItemClicked();
    });
    // Positions are centres, so half the height is added to leave 8 units above the picture: a
    // 180-high background picture sits at -98 from the tile's top edge.
    tile->SpriteImage = Picture(box, "Sprite", {0.5f, 1}, {0, -8 - pictureSize.y / 2}, pictureSize);
    tile->PriceText = Label(box, "Price", {0.5f, 0}, {0, 16}, {size.x - 8, 24}, "", 18, Style().title, true);
    auto* tick = Label(box, tickName, {1, 1}, {-16, -16}, {28, 28}, "\u2714", 24, {0.4f, 0.95f, 0.45f, 1}, true);
    tile->CheckMark = tick->gameObject();
    // The size is zero because stretch makes the overlay follow the tile's own box, whatever size
    // the caller chose.
    GameObject* lock = Rect("Requirements", box, {0.5f, 0.5f}, {0, 0}, {0, 0});
    lock->GetComponent<ui::RectTransform>()->stretch = true;
    tile->Requirements = lock;
    auto* shade = lock->AddComponent<ui::Image>();
    shade->color = {0, 0, 0, 0.55f};
    // The shade covers the whole tile, so it must not catch the pointer. With this off, a locked
    // tile's button still receives the click and OnItemClicked decides what happens.
    shade->raycastTarget = false;
    Words(lock, "Lock", {0.5f, 0.5f}, {0, 22}, {size.x - 8, 30}, "StoreLocked", 18, true);
    // This is a run-time test, so the branch is compiled for every tile type: a new type needs a
    // LevelText member even if it is built with withLevel false.
    if (withLevel) {
        ui::Text* word = Words(lock, "LevelWord", {0.5f, 0.5f}, {0, -12}, {size.x - 8, 24}, "StoreLevel", 16);
        tile->LevelText = Label(lock, "Level", {0.5f, 0.5f}, {0, -36}, {size.x - 8, 26}, "", 22, Style().ink, true);
        // Tile types that have a LevelObjects list get the word and the number registered in it;
        // for other types this block is compiled out.
        if constexpr (requires { tile->LevelObjects; }) {
            tile->LevelObjects.emplace_back(word->gameObject());
            tile->LevelObjects.emplace_back(tile->LevelText->gameObject());
        }
    }
    // The tile classes keep their index under different member names, and the one that exists is
    // picked at compile time. A new tile type with none of these three names would still compile,
    // but its index would be dropped silently.
    if constexpr (requires { tile->BackGroundIndex; }) tile->BackGroundIndex = index;
    if constexpr (requires { tile->CardBackIndex; }) tile->CardBackIndex = index;
    if constexpr (requires { tile->CardIndex; }) tile->CardIndex = index;
    return tile;
}

// A pop-up box over a dim layer, inactive.
GameObject* PopUp(GameObject* parent, const std::string& name, Vec2 size) {
    GameObject* root = Rect(name, parent, {0.5f, 0.5f}, {0, 0}, {0, 0});
    root->GetComponent<ui::RectTransform>()->stretch = true;
    root->SetActive(false);
    Dim(root, "Dim");
    TableScene::Panel(root, "Box", {0.5f, 0.5f}, {0, 0}, size, BoxStyle());
    return root;
}
// Relies on the child name "Box" that PopUp gives. If no such child is found, the pop-up itself is
// returned, so callers can use the result without a null check.
GameObject* BoxOf(GameObject* popUp) { return popUp->transform().Find("Box") ? popUp->transform().Find("Box")->gameObject() : popUp; }
}  // namespace

StoreScreen StoreScreen::Build(GameObject* parent, int page) {
    StoreScreen s;
    GameObject* root = Rect("StorePanel", parent, {0.5f, 0.5f}, {0, 0}, {0, 0});
    root->GetComponent<ui::RectTransform>()->stretch = true;
    // Switched off before Store is added and left off through the wiring, so the panel is not
    // shown with half of its references filled in.
    root->SetActive(false);
    TableScene::Fill(root, Style());
    s.root = root;
    Store* store = root->AddComponent<Store>();
    s.store = store;
    engine::Ref<Store> st(store);
    engine::Ref<GameObject> self(root);

    Words(root, "Title", {0, 1}, {130, -36}, {240, 44}, "LobbyStore", 32, true)->color = Style().title;
    Words(root, "PlayerCodeWord", {1, 1}, {-560, -36}, {180, 30}, "StorePlayerCode", 18)->alignment = ui::TextAlignment::Right;
    store->PlayerID = Label(root, "PlayerID", {1, 1}, {-330, -36}, {250, 30}, "", 20, Style().title, true);
    WordButton(root, "Close", {1, 1}, {-80, -36}, {120, 46}, "Close", [self] {
        if (self) self->SetActive(false);
    });

    static const char* kPageWords[] = {"StoreCoins", "BackGround", "CardBack", "StoreCardFront"};
    // The button number is also the index into Panels, so these captions must keep the order in
    // which the pages are created below. Centres run -390, -130, 130, 390, which leaves 20 units
    // between the 240-wide buttons.
    for (int i = 0; i < 4; ++i)
        WordButton(root, std::string("Page") + std::to_string(i), {0.5f, 1}, {-390.0f + 260.0f * i, -96}, {240, 48},
                   kPageWords[i], [st, i] {
                       if (st) st->ClickOnButton(i);
                   });

    // ---- pages ----
    const Vec2 area{1220, 560};
    for (int i = 0; i < 4; ++i) {
        GameObject* p = Rect(std::string("Page") + std::to_string(i) + "Panel", root, {0.5f, 0}, {0, 300}, area);
        store->Panels.emplace_back(p);
        // Exactly one page starts visible when page is 0 to 3; any other value leaves all four
        // hidden until a page button is used.
        p->SetActive(i == page);
        // The coin page gets no content object, so Contents is one behind Panels: page 1 is
        // Contents[0], page 3 is Contents[2].
        if (i > 0) store->Contents.emplace_back(Rect("Content", p, {0.5f, 0.5f}, {0, 0}, area));
    }

    // Coins: the coin packs abroad, the web shop at home, and the chooser when both are offered.
    GameObject* coins = store->Panels[0].get();
    GameObject* dollar = TableScene::Panel(coins, "DollarPanel", {0.5f, 0.5f}, {-300, 60}, {520, 260}, BoxStyle());
    Words(dollar, "Text", {0.5f, 0.5f}, {0, 0}, {480, 200}, "StoreCoinPacks", 22);
    store->DollarPanel = dollar;
    // Takes the same place and size as DollarPanel, so the two cover each other if both are
    // visible. Build does not choose between them.
    GameObject* toman = TableScene::Panel(coins, "TomanPanel", {0.5f, 0.5f}, {-300, 60}, {520, 260}, BoxStyle());
    Words(toman, "Text", {0.5f, 0.5f}, {0, 40}, {480, 120}, "StoreWebShopText", 22);
    WordButton(toman, "WebShop", {0.5f, 0}, {0, 50}, {260, 56}, "StoreWebShop", [st] {
        if (st) st->RedirectToForoushgah();
    });
    store->TomanPanel = toman;
    GameObject* chooser = TableScene::Panel(coins, "PurchaseType", {0.5f, 0.5f}, {300, 60}, {420, 260}, BoxStyle());
    Words(chooser, "Text", {0.5f, 0.5f}, {0, 40}, {380, 120}, "StoreDualCurrency", 22);
    // Has the same caption as the button in TomanPanel but calls a different Store method, so the
    // two handlers are not interchangeable.
    WordButton(chooser, "WebShop", {0.5f, 0}, {0, 50}, {260, 56}, "StoreWebShop", [st] {
        if (st) st->BoroForoushgah();
    });
    store->PurchaseType = chooser;

    // Backgrounds: 5 by 2.
    for (int i = 0; i < static_cast<int>(Costs::BackGround.size()); ++i) {
        // Column is i % 5 and row is i / 5, measured from the top left. Tile 7 lands in column 2,
        // row 1, at (610, -410); the last column ends at x 1200, inside the 1220-wide area.
        const Vec2 at{130.0f + 240.0f * (i % 5), -140.0f - 270.0f * (i / 5)};
        s.backgrounds.push_back(BuildTile<BackGroundChoice>(store->Contents[0].get(), "BackGround" + std::to_string(i),
                                                            at, {220, 250}, {200, 180}, i, "BackGroundTick", true));
    }
    // Card backs: 9 by 3.
    for (int i = 0; i < static_cast<int>(Costs::CardBack.size()); ++i) {
        // Nine columns fill the width almost completely: column 8 is centred at 1147 and ends at
        // 1209 of 1220, and the third row ends at 554 of 560. Larger tiles or a fourth row would
        // leave the area.
        const Vec2 at{75.0f + 134.0f * (i % 9), -95.0f - 185.0f * (i / 9)};
        s.cardBacks.push_back(BuildTile<CardBackChoice>(store->Contents[1].get(), "CardBack" + std::to_string(i), at,
                                                        {124, 178}, {88, 124}, i, "CardBackTick", true));
    }
    // Card faces: 6 by 2, each with its preview button.
    for (int i = 0; i < static_cast<int>(Costs::CardFront.size()); ++i) {
        const Vec2 at{110.0f + 200.0f * (i % 6), -140.0f - 275.0f * (i / 6)};
        auto* tile = BuildTile<CardFrontChoice>(store->Contents[2].get(), "CardFront" + std::to_string(i), at,
                                                {184, 262}, {110, 154}, i, "CardFrontTick", true);
        // Ace of hearts of the deck as the tile's picture.
        tile->SpriteImage->SetSprite("CardFront/" + std::to_string(i) + "/51");
        engine::Ref<CardFrontChoice> t(tile);
        // A button of its own on top of the tile's button, so asking for details goes to
        // OnDetailClick and not to OnItemClicked.
        auto* detail = TableScene::Button(tile->gameObject(), "Detail", {0.5f, 0}, {0, 52}, {120, 34}, "\U0001F50D", [t] {
            if (t) t->OnDetailClick();
        });
        (void)detail;
        s.cardFronts.push_back(tile);
    }

    // ---- pop-ups ----
    GameObject* confirm = PopUp(root, "PurchaseConfirmation", {520, 240});
    GameObject* box = BoxOf(confirm);
    store->PurchaseConfirmation = confirm;
    store->PurchaseConfirmationText = Label(box, "Text", {0.5f, 0.5f}, {0, 30}, {480, 100}, "", 24, Style().ink);
    WordButton(box, "Accept", {0.5f, 0}, {-100, 45}, {170, 54}, "Yes", [st] {
        if (st) st->PurchaseItem();
    });
    WordButton(box, "Cancel", {0.5f, 0}, {100, 45}, {170, 54}, "No", [st] {
        if (st) st->CancelPurchase();
    });

    GameObject* offer = PopUp(root, "GoToCoinConfirmation", {520, 240});
    // The variable box is reused for each pop-up, so it must be pointed at the new one before any
    // child is added. The handlers do not capture it.
    box = BoxOf(offer);
    store->GoToCoinConfirmation = offer;
    Words(box, "Text", {0.5f, 0.5f}, {0, 30}, {480, 100}, "StoreBuyCoinsOffer", 24);
    WordButton(box, "Accept", {0.5f, 0}, {-100, 45}, {170, 54}, "StoreBuyCoins", [st] {
        if (st) st->GoToCoins();
    });
    engine::Ref<GameObject> offerRef(offer);
    // Declining the offer just hides it and leaves Store out of it, unlike the purchase
    // confirmation, whose No button goes through CancelPurchase.
    WordButton(box, "Cancel", {0.5f, 0}, {100, 45}, {170, 54}, "No", [offerRef] {
        if (offerRef) offerRef->SetActive(false);
    });

    GameObject* preview = PopUp(root, "PreviewPanel", {1180, 300});
    store->PreviewPanel = preview;
    // CardPanel is the box inside the pop-up, so the cards and the Close button move with it while
    // the dim layer stays where it is.
    store->CardPanel = BoxOf(preview);
    // Thirteen cards, 84 wide at a step of 88, run from x 18 to 1158 and just fit the 1180-wide
    // box.
    for (int k = 0; k < 13; ++k)
        store->PreviewSprites.emplace_back(
            Picture(store->CardPanel.get(), "Card" + std::to_string(k), {0, 0.5f}, {60.0f + 88.0f * k, 20}, {84, 118}));
    WordButton(store->CardPanel.get(), "Close", {0.5f, 0}, {0, 40}, {160, 48}, "Close", [st] {
        if (st) st->ClosePreview();
    });

    GameObject* success = PopUp(root, "SuccessfulPurchase", {760, 380});
    box = BoxOf(success);
    store->SuccessfulPurchase = success;
    Words(box, "Title", {0.5f, 1}, {0, -36}, {600, 44}, "StoreSuccess", 28, true)->color = Style().title;
    GameObject* sold = Rect("SoldCardsObject", box, {0.5f, 0.5f}, {0, 10}, {720, 170});
    // Seven pictures, one for each entry of Store::SoldCardBytes; change both counts together.
    for (int k = 0; k < 7; ++k)
        store->SoldCards.emplace_back(Picture(sold, "Card" + std::to_string(k), {0.5f, 0.5f}, {-300.0f + 100.0f * k, 0}, {92, 130}));
    store->SoldCardsObject = sold;
    // Shares its centre with the card row, so the two are separate objects that can be switched
    // independently; shown together they would overlap.
    GameObject* bg = Rect("BackGroundObject", box, {0.5f, 0.5f}, {0, 10}, {320, 180});
    store->BackGround = Picture(bg, "BackGround", {0.5f, 0.5f}, {0, 0}, {320, 180});
    store->BackGroundObject = bg;
    WordButton(box, "OK", {0.5f, 0}, {0, 40}, {160, 50}, "OK", [st] {
        if (st) st->CloseSuccess();
    });

    store->ErrorDialog = Notice(root, "ErrorDialog");
    // The tiles find the store when they first come to life.
    for (auto* t : s.backgrounds) t->MyStore = store;
    for (auto* t : s.cardBacks) t->MyStore = store;
    for (auto* t : s.cardFronts) t->MyStore = store;
    return s;
}
