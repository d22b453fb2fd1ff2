/*
 * Runs two offers, a VIP discount and a bundle of background, card front and card back, both read
 * from title values. Start checks both; the VIP panel is filled at once, while the bundle waits
 * for the gateway to list its items before BundleInfoCallback fills the view and starts the card
 * preview. A purchase goes from OnPurchaseClicked through the confirmation to AcceptBundleOffer,
 * and its result returns by PurchaseItemCallback to OnBundlePurchase. These later steps rely on
 * the indexes and price that BundleInfoCallback stored. Refusing either offer sets one flag shared
 * by both.
 */
#include "economy/SaleOperations.h"

#include <algorithm>
#include <sstream>

#include "backend/PlayFabGateway.h"
#include "backend/TextFormat.h"
#include "core/constants/Costs.h"
#include "core/constants/ItemClass.h"
#include "core/constants/Levels.h"
#include "core/presentation/AudioManger.h"
#include "core/presentation/ImageManager.h"
#include "core/presentation/Localization.h"
#include "core/services/CosmeticChoice.h"
#include "economy/Store.h"
#include "platform/engine/App.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/ui/layout/RectTransform.h"
#include "platform/ui/tween/Tweener.h"
#include "platform/ui/widgets/Image.h"
#include "platform/ui/widgets/Text.h"

namespace {
using engine::Debug;

void Show(const engine::Ref<engine::GameObject>& go, bool on) {
    if (go) go->SetActive(on);
}
void PlaySfx(const char* name) {
    if (auto* audio = AudioManger::instance()) audio->PlaySound(name);
}
// Kept in the App's statics rather than in the component, so a refusal outlives this object and
// holds for later instances in the same App.
struct SaleStatics {
    bool offerDenied = false;
};

// The index after a class prefix, or -1.
int IndexAfter(const std::string& id, const std::string& prefix) {
    // With the prefix "Card", "Card12" gives 12, while "Card" and "Card1x" give -1: the whole rest
    // must be a number.
    if (id.rfind(prefix, 0) != 0 || id.size() == prefix.size()) return -1;
    try {
        std::size_t used = 0;
        const int i = std::stoi(id.substr(prefix.size()), &used);
        return used == id.size() - prefix.size() ? i : -1;
    } catch (const std::exception&) {
        return -1;
    }
}

template <std::size_t N>
int At(const std::array<int, N>& table, int i) {
    // An index outside the table, negative ones included, adds 0 to a sum instead of reading past
    // the array.
    return i >= 0 && i < static_cast<int>(N) ? table[static_cast<std::size_t>(i)] : 0;
}

// One unreadable entry empties the whole result: "100,80" gives 100 and 80, "100,,80" gives
// nothing. The caller then sees a list that is too short rather than prices moved to the wrong
// place.
std::vector<int> ReadInts(const std::string& list) {
    std::vector<int> out;
    std::stringstream in(list);
    for (std::string part; std::getline(in, part, ',');) {
        try {
            out.push_back(std::stoi(part));
        } catch (const std::exception&) {
            return {};
        }
    }
    return out;
}
}  // namespace

bool& SaleOperations::OfferDenied() { return engine::App::Current().Statics<SaleStatics>().offerDenied; }

Localization& SaleOperations::Words() const { return Translator ? *Translator : Localization::Default(); }
ImageManager& SaleOperations::Images() const { return MyImageManager ? *MyImageManager : ImageManager::Default(); }

std::string SaleOperations::LanguagePart(const std::string& key) const {
    auto* g = PlayFabGateway::Get();
    const std::string text = g ? g->TitleValue(key).value_or("") : "";
    const auto bar = text.find('|');
    // The text can hold two versions split by a bar: from "A|B" Farsi gets B and other languages
    // get A. Without a bar both get the whole text.
    if (Words().CurrentLanguage == Language::Farsi) return bar == std::string::npos ? text : text.substr(bar + 1);
    return text.substr(0, bar);
}

void SaleOperations::Start() {
    auto* g = PlayFabGateway::Get();
    Show(SaleStore, g && g->TitleValue("SaleStore").has_value());
    CheckVipSale();
    // The period is drawn once, so it stays the same for the life of the loop.
    StartCoroutine(ShowOffLoop(gameObject()->app().random().Range(10, 30)));
    CheckBundleSale();
}

void SaleOperations::OnEnable() {
    // Registered with this as owner so OnDisable can remove it; the lambda holds a bare pointer
    // and relies on that pairing.
    if (auto* g = PlayFabGateway::Get())
        g->PurchaseItemCallback.Add([this](const std::string& id, int price) { OnBundlePurchase(id, price); }, this);
}

void SaleOperations::OnDisable() {
    if (auto* g = PlayFabGateway::Get()) g->PurchaseItemCallback.RemoveOwner(this);
}

engine::Routine SaleOperations::ShowOffLoop(int every) {
    co_await engine::WaitForSeconds(10);
    for (;;) {
        ShowOffAnimation();
        co_await engine::WaitForSeconds(every);
    }
}

// Visibility is tested on each round, so an entry shown or hidden later is picked up without
// restarting the loop.
void SaleOperations::ShowOffAnimation() {
    for (auto* target : {SaleStore.get(), SaleVIP.get()})
        if (target && target->activeInHierarchy())
            ui::Tweener::RotateLocal(target, PunchRotationVector, 1).SetEase(ui::EaseType::Wobble);
}

void SaleOperations::Swing(const engine::Ref<engine::GameObject>& badge) {
    if (!badge) return;
    // Set first because the tween runs from the current angle to zero; ping-pong then swings the
    // badge back and forth without end.
    badge->transform().SetLocalEulerAngles(DiscountRotation);
    ui::Tweener::RotateLocal(badge.get(), {0, 0, 0}, 1).SetEase(ui::EaseType::Linear).SetLoops(-1, ui::LoopType::PingPong);
}

void SaleOperations::CheckVipSale() {
    auto* g = PlayFabGateway::Get();
    if (!g || g->GetMaxLevel() < 2 || g->VipStatus()) {
        Show(SaleVIP, false);
        return;
    }
    std::optional<std::string> list;
    // A first-time buyer gets the special list if there is one, otherwise the general one.
    if (g->NewVipBuyer) list = g->TitleValue("SaleRoyalFirstTime");
    if (!list) list = g->TitleValue("SaleRoyal");
    if (!list) return;
    ShowVIPSale(*list);
}

void SaleOperations::ShowVIPSale(const std::string& vip_value) {
    auto* g = PlayFabGateway::Get();
    // After a refusal the panel is not opened again, but the SaleVIP entry below is still shown.
    if (!OfferDenied() && g) {
        const std::vector<int> prices = ReadInts(vip_value);
        // Both prices come from the second place of their lists, hence at least two entries:
        // "90,150" gives a new price of 150.
        if (prices.size() >= 2 && g->VipCost.size() >= 2) {
            const int old = g->VipCost[1];
            const int now = prices[1];
            if (OldPriceRoyal) OldPriceRoyal->text = std::to_string(old);
            if (NewPriceRoyal) NewPriceRoyal->text = std::to_string(now);
            if (DiscountAmountVIP) DiscountAmountVIP->text = std::to_string(Discount(old, now)) + "%";
            if (SaleVipText) SaleVipText->SetText(LanguagePart("SaleRoyalText"), true);
            if (SaleRankImage) Images().DrawRank(SaleRankImage.get(), g->GetLevel(), true);
            if (SaleProfilePicture) Images().UpdateProfilePic(SaleProfilePicture.get(), g->PlayFabID);
            Swing(DiscountObject[0]);
            Show(SaleVIPPanel, true);
        } else {
            Debug::LogWarning("The VIP sale's price list is not usable: " + vip_value);
        }
    }
    Show(SaleVIP, true);
}

int SaleOperations::RoundToNearestMultipleOf5(int number) {
    if (number > 95) return 95;
    if (number < 5) return 5;
    // Adding 2 before the integer division rounds to the nearest step: 37 gives 39 / 5 * 5 = 35,
    // and 38 gives 40.
    return (number + 2) / 5 * 5;
}

int SaleOperations::Discount(int old, int now) {
    // Old 400 and now 250: the share is 62 (62.5 cut), 100 - 62 is 38, shown as 40. The zero test
    // avoids a division by zero.
    const int share = old == 0 ? 0 : now * 100 / old;
    return RoundToNearestMultipleOf5(100 - share);
}

void SaleOperations::DenySaleOffer() {
    // The flag also keeps a later CheckBundleSale from loading the bundle.
    OfferDenied() = true;
    Show(SaleVIPPanel, false);
}

void SaleOperations::CheckBundleSale() {
    auto* g = PlayFabGateway::Get();
    if (!g || g->GetMaxLevel() < 2 || OfferDenied()) return;
    auto sale = g->TitleValue("SaleBundle");
    if (!sale) return;
    // Takes the id before the first comma, or the whole value if there is none. The price comes
    // later, with the gateway's answer.
    BundleItemId = sale->substr(0, sale->find(','));
    engine::Ref<SaleOperations> self(this);
    g->GetBundleItems(
        BundleItemId,
        [self](const std::vector<std::string>& items, int coins) {
            if (self) self->BundleInfoCallback(items, coins);
        },
        "ShopItems");
}

void SaleOperations::BundleInfoCallback(const std::vector<std::string>& items, int coin_needed) {
    // The order of the items does not matter; ids that fit no class are ignored, and a repeated
    // class keeps its last index.
    for (const auto& id : items) {
        if (int i = IndexAfter(id, ItemClass::BackGround); i >= 0) BackGroundIndex = i;
        else if (int f = IndexAfter(id, ItemClass::CardFront); f >= 0) CardFrontIndex = f;
        else if (int b = IndexAfter(id, ItemClass::CardBack); b >= 0) CardBackIndex = b;
    }
    const int old = At(Costs::BackGround, BackGroundIndex) + At(Costs::CardFront, CardFrontIndex) +
                    At(Costs::CardBack, CardBackIndex);
    // Must follow the loop above, since it reads the indexes set there. Returning here leaves
    // BundlePrice as it was.
    if (!ValidSaleForPlayer()) return;
    BundlePrice = coin_needed;
    if (OldPriceBundle) OldPriceBundle->text = std::to_string(old);
    if (NewPriceBundle) NewPriceBundle->text = std::to_string(coin_needed);
    if (DiscountAmountBundle) DiscountAmountBundle->text = std::to_string(Discount(old, coin_needed)) + "%";
    if (SaleBundleText) SaleBundleText->SetText(LanguagePart("SaleBundleText"), true);
    const auto& backgrounds = Images().Backgrounds;
    if (BackGround && BackGroundIndex >= 0 && BackGroundIndex < static_cast<int>(backgrounds.size()))
        BackGround->SetSprite(backgrounds[static_cast<std::size_t>(BackGroundIndex)]);
    // The cards lie in groups of four, and the last of each (3, 7, 11, 15) is the one that moves.
    // Its resting place is recorded before the preview starts, since each round sets out from
    // there.
    for (std::size_t i = 0; i < 4 && 4 * i + 3 < DemoCards.size(); ++i)
        if (auto& card = DemoCards[4 * i + 3])
            if (auto* rt = card->gameObject()->GetComponent<ui::RectTransform>()) {
                StartPositionCard[i] = rt->anchoredPosition;
                StartRotationCard[i] = card->transform().localEulerAngles();
            }
    const auto& backs = Images().CardBack;
    for (auto& card : DemoCards)
        if (card && CardBackIndex >= 0 && CardBackIndex < static_cast<int>(backs.size()))
            card->SetSprite(backs[static_cast<std::size_t>(CardBackIndex)]);
    // Stopped first so a repeated answer does not leave two loops moving the same cards.
    preview_.Stop();
    preview_ = StartCoroutine(PreviewLoop());
    Swing(DiscountObject[1]);
    Show(BundleObjects, true);
}

bool SaleOperations::ValidSaleForPlayer() const {
    auto* g = PlayFabGateway::Get();
    if (!g) return false;
    const int level = g->GetMaxLevel();
    // A part with a level qualifies if the player neither owns it nor has reached that level: with
    // 8 needed, level 7 passes and level 8 fails. One failing part rejects the whole bundle.
    auto offered = [&](const char* cls, int index, std::span<const int> levels) {
        const std::string id = cls + std::to_string(index);
        const bool owned = std::any_of(g->Items.begin(), g->Items.end(), [&](const PlayFabGateway::ItemInstance& i) {
            return i.ItemClass == cls && i.ItemId == id;
        });
        if (owned) return false;
        if (index == 0) return true;
        // An index past the level table needs no level, so no level unlocks it.
        const bool hasLevel = index < static_cast<int>(levels.size());
        return !hasLevel || level < levels[static_cast<std::size_t>(index)];
    };
    return offered(ItemClass::BackGround, BackGroundIndex, Levels::BackGround) &&
           offered(ItemClass::CardFront, CardFrontIndex, Levels::CardFront) &&
           offered(ItemClass::CardBack, CardBackIndex, Levels::CardBack);
}

engine::Routine SaleOperations::PreviewLoop() {
    for (;;) {
        // The last card's move ends 0.4 + 0.8 = 1.2 seconds into a round, so a round is over
        // before the next begins.
        co_await engine::WaitForSeconds(2);
        Animate4Cards();
    }
}

void SaleOperations::Animate4Cards() {
    // The four cards end 15 units below, right of, above and left of Center, forming a cross.
    static constexpr engine::Vec2 kOffsets[4] = {{0, -15}, {15, 0}, {0, 15}, {-15, 0}};
    const auto& decks = Images().CardFront;
    for (std::size_t i = 0; i < 4 && 4 * i + 3 < DemoCards.size(); ++i) {
        auto& card = DemoCards[4 * i + 3];
        if (!card) continue;
        if (CardFrontIndex >= 0 && CardFrontIndex < static_cast<int>(decks.size())) {
            const auto& faces = decks[static_cast<std::size_t>(CardFrontIndex)].Cards;
            const int b = CardValuesToDemo[i];
            if (b >= 0 && b < static_cast<int>(faces.size())) card->SetSprite(faces[static_cast<std::size_t>(b)]);
        }
        auto* rt = card->gameObject()->GetComponent<ui::RectTransform>();
        if (!rt) continue;
        // The tween outlasts this call, so it holds a Ref and tests it on each step.
        engine::Ref<ui::RectTransform> moved(rt);
        const engine::Vec2 from = StartPositionCard[i], to = Center + kOffsets[i];
        ui::Tweener::Value(
            engine::Vec3{from.x, from.y, 0}, engine::Vec3{to.x, to.y, 0}, 0.8f,
            [moved](engine::Vec3 at) {
                if (moved) moved->anchoredPosition = {at.x, at.y};
            },
            card->gameObject())
            .SetDelay(static_cast<float>(i + 1) * 0.1f);
        // Put back at once, because the previous round left the card at zero rotation and the turn
        // would have nothing to show.
        card->transform().SetLocalEulerAngles(StartRotationCard[i]);
        ui::Tweener::RotateLocal(card->gameObject(), {0, 0, 0}, 0.8f).SetDelay(static_cast<float>(i + 1) * 0.1f);
    }
}

void SaleOperations::OnPurchaseClicked() {
    PlaySfx("Click");
    auto* g = PlayFabGateway::Get();
    if (!g || BundlePrice <= 0) return;
    // A player who is short of coins is sent to the store with the gap: price 500 and 320 coins
    // ask for 180.
    if (g->Data.Coin < BundlePrice) {
        if (MyStore) MyStore->NeedToPurchaseCoin(BundlePrice - g->Data.Coin);
        return;
    }
    if (PurchaseConfirmationText)
        PurchaseConfirmationText->SetText(
            TextFormat::Format(Words().Translate("PurchaseConfirmation"), {std::to_string(BundlePrice)}), true);
    Show(PurchaseConfirmation, true);
}

void SaleOperations::AcceptBundleOffer() {
    Show(PurchaseConfirmation, false);
    auto* g = PlayFabGateway::Get();
    // Only starts the purchase; the success view waits for OnBundlePurchase.
    if (g && BundlePrice > 0) g->PurchaseItemWithCoin(BundleItemId, BundlePrice, "ShopItems");
}

void SaleOperations::OnBundlePurchase(const std::string& item_id, int /*price*/) {
    // Purchases whose id does not start with DeckBundle are ignored here.
    if (item_id.rfind("DeckBundle", 0) != 0) return;
    const auto& backgrounds = Images().Backgrounds;
    if (SoldBackGround && BackGroundIndex >= 0 && BackGroundIndex < static_cast<int>(backgrounds.size()))
        SoldBackGround->SetSprite(backgrounds[static_cast<std::size_t>(BackGroundIndex)]);
    const auto& backs = Images().CardBack;
    for (auto& img : SoldCardsBack)
        if (img && CardBackIndex >= 0 && CardBackIndex < static_cast<int>(backs.size()))
            img->SetSprite(backs[static_cast<std::size_t>(CardBackIndex)]);
    const auto& decks = Images().CardFront;
    if (CardFrontIndex >= 0 && CardFrontIndex < static_cast<int>(decks.size())) {
        const auto& faces = decks[static_cast<std::size_t>(CardFrontIndex)].Cards;
        // At most seven fronts are filled, and a face missing from the deck leaves its image
        // unchanged.
        for (std::size_t i = 0; i < SoldCardsFront.size() && i < 7; ++i)
            if (SoldCardsFront[i] && Store::SoldCardBytes[i] < static_cast<int>(faces.size()))
                SoldCardsFront[i]->SetSprite(faces[static_cast<std::size_t>(Store::SoldCardBytes[i])]);
    }
    Show(SuccessfulPurchase, true);
    // The indexes come from the last BundleInfoCallback, not from item_id, so they must still
    // describe the bundle that was bought.
    CosmeticChoice::StoreBundle(BackGroundIndex, CardFrontIndex, CardBackIndex);
    PlaySfx("Successful");
}

void SaleOperations::RejectBundleOffer() {
    OfferDenied() = true;
    // Stopped together with the hiding, so no further rounds animate cards that are out of sight.
    preview_.Stop();
    Show(BundleObjects, false);
}

void SaleOperations::CloseSuccess() { Show(SuccessfulPurchase, false); }
