/*
 * Builds the widget tree of the sale offers in code and wires it to a single SaleOperations
 * component. Build makes a hidden root, puts the component on it and stores each widget in the
 * component's fields as it is made, so the references are in place before the root is first shown.
 * The price, discount and sale texts stay empty here. Some buttons only show or hide an object,
 * the others call the component, and their handlers check a Ref first.
 */
#include "economy/SaleScreen.h"

#include <string>

#include "economy/SaleOperations.h"
#include "economy/ScreenKit.h"
#include "economy/Store.h"

namespace {
using namespace ScreenKit;
using engine::GameObject;
using engine::Ref;
using engine::Vec2;

// Returns the hidden, stretched root, which is what callers show and hide, and hands out the
// framed box through `box`, where the content belongs. `box` is written without a check, so it
// must not be null.
GameObject* PopUp(GameObject* parent, const std::string& name, Vec2 size, GameObject** box) {
    GameObject* root = Rect(name, parent, {0.5f, 0.5f}, {0, 0}, {0, 0});
    root->GetComponent<ui::RectTransform>()->stretch = true;
    root->SetActive(false);
    Dim(root, "Dim");
    *box = TableScene::Panel(root, "Box", {0.5f, 0.5f}, {0, 0}, size, Style());
    return root;
}
// Prices share one box of 200 by 44 and start empty; callers set the old price smaller and grey,
// the new one larger in the title colour.
ui::Text* Price(GameObject* parent, const std::string& name, Vec2 pos, float size, engine::Color colour) {
    return Label(parent, name, {0.5f, 0.5f}, pos, {200, 44}, "", size, colour, true);
}
}  // namespace

SaleOperations* SaleScreen::Build(GameObject* parent, Store* store) {
    GameObject* root = Rect("Sales", parent, {0.5f, 0.5f}, {0, 0}, {0, 0});
    root->GetComponent<ui::RectTransform>()->stretch = true;
    // The root is switched off before the component is added, so the component does not start
    // while its references are still null.
    root->SetActive(false);
    auto* sale = root->AddComponent<SaleOperations>();
    sale->MyStore = store;
    Ref<SaleOperations> s(sale);

    // This button opens the store directly and does not go through SaleOperations; with a null or
    // destroyed store a click does nothing.
    auto* saleStore = WordButton(root, "SaleStore", {0, 0}, {110, 60}, {180, 50}, "SaleStoreButton", [store = Ref<Store>(store)] {
        if (store) store->gameObject()->SetActive(true);
    });
    saleStore->gameObject()->SetActive(false);
    sale->SaleStore = saleStore->gameObject();

    // Each PopUp call below overwrites this pointer, so widgets land in the pop-up built last.
    // Moving a block above its PopUp call would put its widgets into the previous panel.
    GameObject* box = nullptr;
    GameObject* vipPanel = PopUp(root, "SaleVIPPanel", {760, 420}, &box);
    sale->SaleVIPPanel = vipPanel;
    Ref<GameObject> vipPanelRef(vipPanel);
    auto* saleVip = WordButton(root, "SaleVIP", {0, 0}, {310, 60}, {180, 50}, "SaleVipButton", [vipPanelRef] {
        if (vipPanelRef) vipPanelRef->SetActive(true);
    });
    saleVip->gameObject()->SetActive(false);
    sale->SaleVIP = saleVip->gameObject();
    Words(box, "Title", {0.5f, 1}, {0, -40}, {500, 44}, "SaleTitle", 32, true)->color = Style().title;
    sale->SaleProfilePicture = Picture(box, "Picture", {0, 1}, {120, -150}, {120, 120}, "Picture/Default");
    sale->SaleRankImage = Picture(box, "Rank", {0, 1}, {175, -205}, {60, 60});
    sale->SaleVipText = Label(box, "Text", {0.5f, 1}, {90, -130}, {480, 80}, "", 22, Style().ink);
    sale->OldPriceRoyal = Price(box, "OldPrice", {-120, -40}, 26, {0.65f, 0.65f, 0.7f, 1});
    sale->NewPriceRoyal = Price(box, "NewPrice", {100, -40}, 34, Style().title);
    GameObject* badge = TableScene::Panel(box, "Discount", {1, 1}, {-80, -80}, {110, 60}, BoxStyle());
    sale->DiscountAmountVIP = Label(badge, "Amount", {0.5f, 0.5f}, {0, 0}, {100, 50}, "", 28, {1, 0.4f, 0.35f, 1}, true);
    sale->DiscountObject[0] = badge;
    // Closing goes through DenySaleOffer instead of just hiding the panel, so that the component
    // learns of the refusal.
    WordButton(box, "Close", {0.5f, 0}, {0, 40}, {160, 50}, "Close", [s] {
        if (s) s->DenySaleOffer();
    });

    GameObject* bundle = PopUp(root, "BundleObjects", {960, 560}, &box);
    sale->BundleObjects = bundle;
    Words(box, "Title", {0.5f, 1}, {0, -36}, {500, 44}, "SaleTitle", 32, true)->color = Style().title;
    sale->SaleBundleText = Label(box, "Text", {0.5f, 1}, {0, -80}, {860, 40}, "", 22, Style().ink);
    sale->BackGround = Picture(box, "Preview", {0.5f, 0.5f}, {-160, 10}, {520, 290});
    // This repeats the position of the preview picture above; the two have to be moved together.
    sale->Center = {-160, 10};
    for (int g = 0; g < 4; ++g)
        for (int k = 0; k < 4; ++k) {
            // Groups stand 130 apart and the cards of a group are shifted by 3 each way, so a pile
            // shows its edges. Card 3 of group 2 lies at x = -360 + 260 + 9 = -91, y = -90 + 9 =
            // -81, and is DemoCards[11]: the list must stay in group order, four cards each.
            const Vec2 at{-360.0f + 130.0f * g + 3.0f * k, -90.0f + 3.0f * k};
            sale->DemoCards.emplace_back(Picture(box, "Card" + std::to_string(4 * g + k), {0.5f, 0.5f}, at, {70, 98}));
        }
    sale->OldPriceBundle = Price(box, "OldPrice", {300, 60}, 26, {0.65f, 0.65f, 0.7f, 1});
    sale->NewPriceBundle = Price(box, "NewPrice", {300, 10}, 34, Style().title);
    GameObject* badge2 = TableScene::Panel(box, "Discount", {1, 1}, {-90, -90}, {110, 60}, BoxStyle());
    sale->DiscountAmountBundle = Label(badge2, "Amount", {0.5f, 0.5f}, {0, 0}, {100, 50}, "", 28, {1, 0.4f, 0.35f, 1}, true);
    sale->DiscountObject[1] = badge2;
    WordButton(box, "Buy", {0.5f, 0}, {-110, 40}, {180, 52}, "SaleBuy", [s] {
        if (s) s->OnPurchaseClicked();
    });
    WordButton(box, "Close", {0.5f, 0}, {110, 40}, {180, 52}, "Close", [s] {
        if (s) s->RejectBundleOffer();
    });

    GameObject* confirm = PopUp(root, "PurchaseConfirmation", {540, 240}, &box);
    sale->PurchaseConfirmation = confirm;
    sale->PurchaseConfirmationText = Label(box, "Text", {0.5f, 0.5f}, {0, 30}, {500, 100}, "", 24, Style().ink);
    WordButton(box, "Accept", {0.5f, 0}, {-100, 45}, {170, 54}, "Yes", [s] {
        if (s) s->AcceptBundleOffer();
    });
    Ref<GameObject> confirmRef(confirm);
    // Cancel hides the confirmation alone and leaves the bundle panel as it was.
    WordButton(box, "Cancel", {0.5f, 0}, {100, 45}, {170, 54}, "No", [confirmRef] {
        if (confirmRef) confirmRef->SetActive(false);
    });

    GameObject* success = PopUp(root, "SuccessfulPurchase", {860, 420}, &box);
    sale->SuccessfulPurchase = success;
    Words(box, "Title", {0.5f, 1}, {0, -36}, {600, 44}, "StoreSuccess", 28, true)->color = Style().title;
    sale->SoldBackGround = Picture(box, "BackGround", {0.5f, 0.5f}, {-250, 20}, {300, 170});
    for (int k = 0; k < 3; ++k)
        sale->SoldCardsBack.emplace_back(Picture(box, "Back" + std::to_string(k), {0.5f, 0.5f}, {-40.0f + 50.0f * k, 20}, {70, 98}));
    // Fronts are 70 wide but 40 apart, so they overlap by 30. The seventh is centred at 130 + 240
    // = 370 and ends at 405, inside the box's half width of 430; an eighth would stick out.
    for (int k = 0; k < 7; ++k)
        sale->SoldCardsFront.emplace_back(
            Picture(box, "Front" + std::to_string(k), {0.5f, 0.5f}, {130.0f + 40.0f * k, 20}, {70, 98}));
    WordButton(box, "OK", {0.5f, 0}, {0, 40}, {160, 50}, "OK", [s] {
        if (s) s->CloseSuccess();
    });
    return sale;
}
