/*
 * Builds the VIP panel's widgets in code and wires them to one VipOperations, which decides what
 * is shown and bought. Prices, days left, refund and descriptions start as empty labels, filled
 * when the panel is enabled or its quote arrives. A buy press travels from the tile's button
 * through VipItem's event to BuyMembership, and the confirmation's buttons finish or drop the
 * choice.
 */
#include "economy/VipScreen.h"

#include <string>

#include "economy/ScreenKit.h"
#include "economy/Store.h"
#include "economy/VipItem.h"
#include "economy/VipOperations.h"

namespace {
using namespace ScreenKit;
using engine::GameObject;
using engine::Ref;
}  // namespace

VipOperations* VipScreen::Build(GameObject* parent, Store* store) {
    GameObject* root = Rect("VipPanel", parent, {0.5f, 0.5f}, {0, 0}, {0, 0});
    root->GetComponent<ui::RectTransform>()->stretch = true;
    // Hidden before VipOperations is added, so its OnEnable runs at the first showing, when every
    // widget below has been wired.
    root->SetActive(false);
    Dim(root, "Dim");
    GameObject* box = TableScene::Panel(root, "Box", {0.5f, 0.5f}, {0, 0}, {900, 600}, Style());
    auto* vip = root->AddComponent<VipOperations>();
    vip->MyStore = store;
    // The button callbacks hold Refs and test them at each press, so a press does nothing once the
    // target is gone.
    Ref<VipOperations> v(vip);
    Ref<GameObject> self(root);
    Words(box, "Title", {0.5f, 1}, {0, -40}, {500, 44}, "VipTitle", 32, true)->color = Style().title;
    WordButton(box, "Close", {1, 1}, {-70, -36}, {110, 44}, "Close", [self] {
        if (self) self->SetActive(false);
    });
    vip->ProfilePicture = Picture(box, "ProfilePicture", {0, 1}, {120, -150}, {130, 130}, "Picture/Default");
    vip->RankImage = Picture(box, "RankImage", {0, 1}, {180, -210}, {64, 64});
    for (int i = 0; i < 4; ++i) {
        // Lines are 44 apart, from -110 for the first to -242 for the fourth. Their order is the
        // order of the parts in the translated description.
        auto* line = Label(box, "Description" + std::to_string(i), {0, 1}, {560, -110.0f - 44.0f * i}, {640, 40}, "", 22,
                           Style().ink);
        vip->VIPDescriptions.emplace_back(line);
    }

    GameObject* buy = Rect("PurchaseItems", box, {0.5f, 0}, {0, 150}, {860, 220});
    buy->SetActive(false);
    vip->PurchaseItems = buy;
    // The order matters: the position becomes the item's Index, which picks the price from the
    // quote and is sent with the purchase. Reordering the days alone would put them beside the
    // wrong prices.
    static const char* kDays[] = {"7", "30", "120", "365"};
    for (int i = 0; i < 4; ++i) {
        // A step of 210 puts the tiles at -315, -105, 105 and 315, centred on the row with 20
        // between tiles 190 wide.
        GameObject* tile = TableScene::Panel(buy, "VipItem" + std::to_string(i), {0.5f, 0.5f}, {-315.0f + 210.0f * i, 0},
                                             {190, 190}, BoxStyle());
        auto* item = tile->AddComponent<VipItem>();
        item->Index = i;
        item->Duration = kDays[i];
        item->DurationText = Label(tile, "Duration", {0.5f, 1}, {0, -36}, {180, 40}, "", 26, Style().title, true);
        item->PriceText = Label(tile, "Price", {0.5f, 0.5f}, {0, 0}, {180, 40}, "", 28, Style().ink, true);
        Ref<VipItem> it(item);
        TableScene::Button(tile, "Buy", {0.5f, 0}, {0, 36}, {150, 46}, Say("SaleBuy"), [it] {
            if (it) it->ClickOnButton();
        });
        item->BuyFunction.Add([v](int index) {
            if (v) v->BuyMembership(index);
        });
        vip->Items.emplace_back(item);
    }

    // Takes the same place as PurchaseItems. Both start hidden, and VipOperations shows one of
    // them according to membership.
    GameObject* cancel = Rect("CancelItems", box, {0.5f, 0}, {0, 150}, {860, 220});
    cancel->SetActive(false);
    vip->CancelItems = cancel;
    vip->TimeLeft = Label(cancel, "TimeLeft", {0.5f, 1}, {0, -30}, {600, 44}, "", 28, Style().title, true);
    Words(cancel, "RefundWord", {0.5f, 0.5f}, {-80, 10}, {200, 40}, "VipRefund", 24)->alignment = ui::TextAlignment::Right;
    vip->RefundAmountText = Label(cancel, "RefundAmount", {0.5f, 0.5f}, {80, 10}, {200, 40}, "", 28, Style().ink, true);
    WordButton(cancel, "Cancel", {0.5f, 0}, {0, 36}, {260, 52}, "VipCancel", [v] {
        if (v) v->CancelMembership();
    });

    // A child of the root, not of the box, and stretched, so its dim covers the whole panel while
    // the player decides.
    GameObject* confirm = Rect("PurchaseConfirmation", root, {0.5f, 0.5f}, {0, 0}, {0, 0});
    confirm->GetComponent<ui::RectTransform>()->stretch = true;
    confirm->SetActive(false);
    Dim(confirm, "Dim");
    GameObject* cbox = TableScene::Panel(confirm, "Box", {0.5f, 0.5f}, {0, 0}, {560, 240}, BoxStyle());
    vip->PurchaseConfirmation = confirm;
    vip->PurchaseConfirmationText = Label(cbox, "Text", {0.5f, 0.5f}, {0, 30}, {520, 100}, "", 24, Style().ink);
    WordButton(cbox, "Accept", {0.5f, 0}, {-100, 45}, {170, 54}, "Yes", [v] {
        if (v) v->PurchasedConfirm();
    });
    // Refusing closes the confirmation alone and leaves the panel open, whereas accepting closes
    // both.
    WordButton(cbox, "Cancel", {0.5f, 0}, {100, 45}, {170, 54}, "No", [v] {
        if (v) v->CancelConfirmation();
    });
    return vip;
}
