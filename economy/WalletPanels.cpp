/*
 * Builds the coin counter, daily rewards, prize and shop dialogs, referral entry and low-coin
 * notice, and hands back the views that drive them. Build puts the coin, item and daily views on
 * one inactive holder, lets the helpers create widgets and store them in the views' fields, then
 * activates the holder so the views wake fully wired. The referral and low-coin views sit on their
 * own hidden panels instead. Dialogs start hidden, and their buttons call straight into the views.
 */
#include "economy/WalletPanels.h"

#include <string>

#include "economy/CoinManager.h"
#include "economy/DailyRewards.h"
#include "economy/EconomyStyle.h"
#include "economy/ItemManager.h"
#include "economy/LowCoin.h"
#include "economy/ReferralScript.h"
#include "economy/ScreenKit.h"
#include "platform/ui/UI.h"

namespace WalletPanels {

namespace {
using engine::GameObject;
using TableScene::Button;
using TableScene::Label;
using TableScene::Panel;
using TableScene::Rect;
namespace S = EconomyStyle;

// Connects a button to a member function that takes no arguments. The Ref is tested at each press,
// so a press after the target is gone does nothing. Buttons meant for Bind are created with an
// empty action, because the real one is added here.
template <class T, class Fn>
void Bind(ui::Button* button, T* target, Fn fn) {
    engine::Ref<T> ref(target);
    button->onClick.Add([ref, fn] {
        if (T* t = ref.get()) (t->*fn)();
    });
}

// A dialog with a title and a message, hidden.
GameObject* Dialog(GameObject* canvas, const std::string& name, const std::string& title, ui::Text** message) {
    // The message label goes back through the out pointer, which must not be null; the caller
    // stores it in the view that writes the text.
    GameObject* panel = Panel(canvas, name, {0.5f, 0.5f}, {0, 0}, {560, 300}, S::Panel);
    ScreenKit::Words(panel, "Title", {0.5f, 1}, {0, -40}, {520, 50}, title, 30, true)->color = S::Gold;
    *message = Label(panel, "Message", {0.5f, 0.5f}, {0, 10}, {500, 110}, "", 24, S::Ink);
    panel->SetActive(false);
    return panel;
}

void BuildCounter(GameObject* canvas, CoinManager* coins, const Options& o) {
    // Only the counter can be moved to another parent; the dialogs go on the canvas either way.
    GameObject* counter = Panel(o.counterParent ? o.counterParent : canvas, "CoinCounter", o.counterAnchor, o.counterPos, {220, 56}, S::Bar);
    Label(counter, "CoinIcon", {0, 0.5f}, {30, 0}, {40, 40}, "\u25CF", 30, S::Gold);
    coins->CurrentCoinText = Label(counter, "CurrentCoin", {0.5f, 0.5f}, {15, 0}, {150, 44}, "0", 28, S::Ink, true);
    coins->CoinChangedValue = Label(counter, "CoinChanged", {0.5f, 0}, {0, -22}, {200, 30}, "", 20, S::Gold);
    auto* animator = counter->AddComponent<ui::Animator>();
    animator->AddState("Idle", 0);
    // Add and Use last 0.6 seconds and name Idle as the state to follow, so the counter comes back
    // to rest by itself.
    animator->AddState("Add", 0.6f, false, "Idle");
    animator->AddState("Use", 0.6f, false, "Idle");
    animator->AddTransition("", "Add", "Add");
    animator->AddTransition("", "Use", "Use");
    coins->CoinAnimator = animator;

    ui::Text* welcome = nullptr;
    GameObject* reward = Dialog(canvas, "WelcomeReward", "\u2605", &welcome);
    coins->RewardPanel = reward;
    coins->RewardText = welcome;
    Bind(ScreenKit::WordButton(reward, "Claim", {0.5f, 0}, {0, 50}, {200, 56}, "OK", [] {}), coins, &CoinManager::ClaimRewardToPlayer);
}

GameObject* BuildDaily(GameObject* canvas, DailyRewards* daily) {
    GameObject* panel = Panel(canvas, "DailyRewards", {0.5f, 0.5f}, {0, 0}, {860, 320}, S::Panel);
    ScreenKit::Words(panel, "Title", {0.5f, 1}, {0, -36}, {800, 50}, "DailyReward", 30, true)->color = S::Gold;
    for (int d = 1; d <= DailyRewards::Days; ++d) {
        const std::string n = std::to_string(d);
        // Days count from 1, so day 1 sits at 70 and day 3 at 310. An eighth column would be at
        // 910, past the panel's width of 860.
        auto* button = Button(panel, "Day" + n, {0, 0.5f}, {70 + 120.0f * (d - 1), 10}, {108, 120}, ScreenKit::Say("Day") + " " + n, [] {});
        // The day buttons and the claim button all call ClaimPrize without a day number, so the
        // choice of day is left to DailyRewards.
        Bind(button, daily, &DailyRewards::ClaimPrize);
        // Buttons and coin texts are added together, so entry d - 1 of both lists belongs to day
        // d.
        daily->DayButtons.emplace_back(button);
        daily->DayTexts.emplace_back(Label(button->gameObject(), "Coins", {0.5f, 0}, {0, 22}, {100, 30}, "", 20, S::Gold));
    }
    auto* claim = ScreenKit::WordButton(panel, "Claim", {0.5f, 0}, {-90, 44}, {160, 52}, "Claim", [] {});
    Bind(claim, daily, &DailyRewards::ClaimPrize);
    daily->ClaimButton = claim;
    engine::Ref<GameObject> ref(panel);
    ScreenKit::WordButton(panel, "Close", {0.5f, 0}, {90, 44}, {160, 52}, "Close", [ref] {
        if (ref) ref->SetActive(false);
    });
    return panel;
}

void BuildItems(GameObject* canvas, ItemManager* items) {
    ui::Text* award = nullptr;
    GameObject* prize = Dialog(canvas, "AwardPanel", "Award", &award);
    items->PrizePanel = prize;
    items->CoinRewardAmount = award;
    Bind(ScreenKit::WordButton(prize, "Collect", {0.5f, 0}, {0, 50}, {200, 56}, "Collect", [] {}), items, &ItemManager::UseAwardItem);

    ui::Text* amount = nullptr;
    GameObject* shop = Dialog(canvas, "CoinPackPanel", "CoinPack", &amount);
    items->ShopItemsPanel = shop;
    items->ShopAmount = amount;
    // The five pictures share one spot and start hidden, so no more than one should be shown at a
    // time. Pack 3 is drawn as three dollar signs and is entry 2 of the list.
    for (int p = 1; p <= 5; ++p) {
        GameObject* picture = Label(shop, "Pack" + std::to_string(p), {0, 0.5f}, {60, 10}, {80, 80},
                                    std::string(static_cast<std::size_t>(p), '\u0024'), 22, S::Gold)
                                  ->gameObject();
        picture->SetActive(false);
        items->CoinPackPictures.emplace_back(picture);
    }
    Bind(ScreenKit::WordButton(shop, "Collect", {0.5f, 0}, {0, 50}, {200, 56}, "Collect", [] {}), items, &ItemManager::UseShopItem);

    ui::Text* content = nullptr;
    GameObject* message = Dialog(canvas, "AdminMessage", "AdminMessage", &content);
    items->AdminMessagePanel = message;
    items->ContentText = content;
    Bind(ScreenKit::WordButton(message, "OK", {0.5f, 0}, {0, 50}, {200, 56}, "OK", [] {}), items, &ItemManager::UseItemMessage);

    // Made without Dialog because it holds pictures in place of a message. The parts inside are
    // left active, so showing the panel shows them all unless the view hides some.
    GameObject* vip = Panel(canvas, "VIPPanel", {0.5f, 0.5f}, {0, 0}, {560, 360}, S::Panel);
    ScreenKit::Words(vip, "Title", {0.5f, 1}, {0, -40}, {520, 50}, "VIP", 36, true)->color = S::Gold;
    GameObject* objects = Rect("ProfileObjects", vip, {0.5f, 0.5f}, {0, 0}, {300, 160});
    items->ProfileObjects = objects;
    items->ProfilePic = Rect("ProfilePic", objects, {0.5f, 0.5f}, {-70, 0}, {110, 110})->AddComponent<ui::Image>("Picture/Default");
    items->RankPic = Rect("RankPic", objects, {0.5f, 0.5f}, {70, 0}, {90, 90})->AddComponent<ui::Image>("Rank/0");
    items->TopRankPic = Rect("TopRankPic", vip, {0.5f, 1}, {0, -100}, {60, 60})->AddComponent<ui::Image>("Rank/0");
    items->Cutter = Rect("Cutter", vip, {0.5f, 0.5f}, {0, 0}, {20, 200});
    engine::Ref<GameObject> vipRef(vip);
    // Only hides the panel, without a call to ItemManager, unlike the buttons of the three dialogs
    // above.
    ScreenKit::WordButton(vip, "Close", {0.5f, 0}, {0, 40}, {200, 52}, "OK", [vipRef] {
        if (vipRef) vipRef->SetActive(false);
    });
    vip->SetActive(false);
    items->VIPPanel = vip;
}

void BuildReferral(GameObject* canvas, WalletView& v) {
    GameObject* entry = Panel(canvas, "ReferralEntry", {0.5f, 0.5f}, {0, -220}, {560, 80}, S::Bar);
    // Hidden before ReferralScript is added to it, so the script wakes when the entry is first
    // shown and finds its coin manager, field and dialogs set.
    entry->SetActive(false);
    auto* referral = entry->AddComponent<ReferralScript>();
    v.referral = referral;
    referral->MyCoinManager = v.coins;
    auto* field = Rect("ReferralCode", entry, {0, 0.5f}, {180, 0}, {320, 50})->AddComponent<ui::InputField>();
    referral->ReferralCode = field;
    Bind(ScreenKit::WordButton(entry, "Send", {1, 0.5f}, {-90, 0}, {150, 50}, "Send", [] {}), referral, &ReferralScript::SendReferral);

    ui::Text* title = nullptr;
    GameObject* prize = Dialog(canvas, "ReferralPrize", "", &title);
    referral->PrizePanel = prize;
    // The dialog's message label serves as the title text here, and the amount gets a label of its
    // own beneath it.
    referral->TitleText = title;
    referral->RewardAmount = Label(prize, "Amount", {0.5f, 0.5f}, {0, -50}, {300, 50}, "", 30, S::Gold, true);
    Bind(ScreenKit::WordButton(prize, "Collect", {0.5f, 0}, {0, 50}, {200, 56}, "Collect", [] {}), referral, &ReferralScript::ReceiveReferralBonus);
    v.referralPrize = prize;

    GameObject* errorGo = Panel(canvas, "ReferralError", {0.5f, 0.5f}, {0, 0}, {520, 160}, S::Panel);
    auto* error = errorGo->AddComponent<ui::NotificationDialog>();
    error->descriptionObject = Label(errorGo, "Description", {0.5f, 0.5f}, {0, 0}, {480, 120}, "", 24, S::Ink);
    error->timer = 2.5f;
    errorGo->SetActive(false);
    referral->ErrorDialog = error;
    v.errorDialog = error;
}

void BuildLowCoin(GameObject* canvas, WalletView& v, const Options& o) {
    GameObject* panel = Panel(canvas, "LowCoin", {0.5f, 0.5f}, {0, 0}, {520, 240}, S::Panel);
    panel->SetActive(false);
    ScreenKit::Words(panel, "Text", {0.5f, 1}, {0, -70}, {480, 80}, "NotEnoughCoin", 26, true);
    auto* low = panel->AddComponent<LowCoin>();
    engine::Ref<GameObject> ref(panel);
    // Copied out of the options, which the button outlives: the callback may run long after Build
    // has returned.
    auto open = o.OpenStore;
    low->BuyButton = ScreenKit::WordButton(panel, "Buy", {0.5f, 0}, {-90, 50}, {160, 52}, "LobbyStore", [ref, open] {
                         // The notice is closed before the store opens, so it is not left lying
                         // over it. With no OpenStore given, the button just closes the notice.
                         if (ref) ref->SetActive(false);
                         if (open) open();
                     })->gameObject();
    ScreenKit::WordButton(panel, "Close", {0.5f, 0}, {90, 50}, {160, 52}, "Close", [ref] {
        if (ref) ref->SetActive(false);
    });
    v.lowCoin = low;
}
}  // namespace

WalletView Build(GameObject* canvas, const Options& options) {
    WalletView v;
    GameObject* holder = GameObject::Create("Wallet", canvas);
    holder->SetActive(false);  // the views come to life once wired
    // Each view must exist before the helper that fills it. BuildReferral also reads v.coins, so
    // the coin manager has to come before it.
    v.coins = holder->AddComponent<CoinManager>();
    v.items = holder->AddComponent<ItemManager>();
    BuildCounter(canvas, v.coins, options);
    v.daily = holder->AddComponent<DailyRewards>();
    v.dailyPanel = BuildDaily(canvas, v.daily);
    v.coins->DailyRewardsInstance = v.daily;
    BuildItems(canvas, v.items);
    BuildReferral(canvas, v);
    BuildLowCoin(canvas, v, options);
    holder->SetActive(true);
    // BuildDaily leaves this panel active. Hiding it after the holder wakes means it ends up
    // closed even if a waking view has opened it.
    v.dailyPanel->SetActive(false);
    return v;
}

}  // namespace WalletPanels
