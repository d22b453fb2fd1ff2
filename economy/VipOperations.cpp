/*
 * Runs the VIP panel from opening to purchase or refund. OnEnable fills in the player's details,
 * clears the old quote and asks for a new one, which TakeQuote stores and shows. BuyMembership and
 * CancelMembership only prepare a choice in CurrentIndex and open the confirmation;
 * PurchasedConfirm acts on it. A purchase short of coins goes to the store and comes back through
 * CoinPurchaseCallback.
 */
#include "economy/VipOperations.h"

#include <sstream>

#include "backend/PlayFabGateway.h"
#include "backend/TextFormat.h"
#include "core/presentation/ImageManager.h"
#include "core/presentation/Localization.h"
#include "economy/Store.h"
#include "economy/VipItem.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/ui/widgets/Image.h"
#include "platform/ui/widgets/Text.h"

namespace {
void Show(const engine::Ref<engine::GameObject>& go, bool on) {
    if (go) go->SetActive(on);
}
}  // namespace

Localization& VipOperations::Words() const { return Translator ? *Translator : Localization::Default(); }

void VipOperations::OnEnable() {
    std::stringstream parts(Words().Translate("VipDescription"));
    std::size_t i = 0;
    // The translation holds all lines in one string, so "a|b|c" fills the first three texts. Parts
    // beyond the last text are dropped, and texts without a part keep what they had.
    for (std::string part; std::getline(parts, part, '|') && i < VIPDescriptions.size(); ++i)
        if (VIPDescriptions[i]) VIPDescriptions[i]->SetText(part, true);
    auto* g = PlayFabGateway::Get();
    if (!g) return;
    ImageManager& images = MyImageManager ? *MyImageManager : ImageManager::Default();
    if (RankImage) images.DrawRank(RankImage.get(), g->GetLevel(), true);
    if (ProfilePicture) images.UpdateProfilePic(ProfilePicture.get(), g->PlayFabID);
    const bool member = g->VipStatus();
    Show(CancelItems, member);
    Show(PurchaseItems, !member);
    // One is added so that a TimeLeft of 0 still reads as 1 for someone who is a member.
    if (TimeLeft)
        TimeLeft->SetText(member ? TextFormat::Format(Words().Translate("VIPTimeLeft"), {std::to_string(g->TimeLeft() + 1)})
                                 : std::string(),
                          true);
    // Cleared before the request, so BuyMembership and CancelMembership refuse to act on figures
    // from an earlier showing.
    Quote.reset();
    RefundAmount = 0;
    if (RefundAmountText) RefundAmountText->text = "...";
    for (auto& item : Items)
        if (item) item->ShowNoPrice();
    // The answer must carry the number of the current showing. Opened as 1, closed as 2 and
    // reopened as 3, the panel ignores a late answer to 1.
    const int showing = ++showing_;
    engine::Ref<VipOperations> self(this);
    VipQuote::Request(*g, [self, showing](const VipQuote& q) {
        if (self && self->showing_ == showing && self->isActiveAndEnabled()) self->TakeQuote(q);
    });
    // Registered with this panel as owner, so OnDisable can remove it; otherwise each showing
    // would add one more callback.
    g->ConsumeCoinpackCallback.Add([this](int coin) { CoinPurchaseCallback(coin); }, this);
}

void VipOperations::OnDisable() {
    ++showing_;
    Show(CancelItems, false);
    Show(PurchaseItems, false);
    if (auto* g = PlayFabGateway::Get()) g->ConsumeCoinpackCallback.RemoveOwner(this);
}

void VipOperations::TakeQuote(const VipQuote& quote) {
    Quote = quote;
    RefundAmount = quote.Refund;
    if (RefundAmountText) RefundAmountText->text = std::to_string(RefundAmount);
    for (auto& item : Items)
        if (item && item->Index >= 0 && item->Index < 4) item->ShowPrice(quote.Prices[static_cast<std::size_t>(item->Index)]);
}

void VipOperations::BuyMembership(int index) {
    if (index < 0 || index > 3) return;
    if (!Quote) {
        engine::Debug::LogWarning("The VIP prices have not arrived yet");
        return;
    }
    auto* g = PlayFabGateway::Get();
    if (!g) return;
    const int price = Quote->Prices[static_cast<std::size_t>(index)];
    CurrentIndex = index;
    WaitingForCoins = g->Data.Coin < price;
    if (WaitingForCoins) {
        // The store is asked for the shortfall only: a price of 500 with 320 coins asks for 180.
        // CurrentIndex stays set so the purchase can resume.
        if (MyStore) MyStore->NeedToPurchaseCoin(price - g->Data.Coin);
        return;
    }
    if (PurchaseConfirmationText)
        PurchaseConfirmationText->SetText(
            TextFormat::Format(Words().Translate("PurchaseConfirmation"), {std::to_string(price)}), true);
    Show(PurchaseConfirmation, true);
}

void VipOperations::CancelMembership() {
    if (!Quote) {
        engine::Debug::LogWarning("The VIP refund has not arrived yet");
        return;
    }
    // The -1 sends PurchasedConfirm to the refund, and dropping the wait keeps a later coin
    // purchase from reopening an abandoned buy.
    CurrentIndex = -1;
    WaitingForCoins = false;
    if (PurchaseConfirmationText)
        PurchaseConfirmationText->SetText(
            TextFormat::Format(Words().Translate("RefundMembership"), {std::to_string(RefundAmount)}), true);
    Show(PurchaseConfirmation, true);
}

void VipOperations::PurchasedConfirm() {
    auto* g = PlayFabGateway::Get();
    if (g && Quote) {
        if (CurrentIndex < 0) g->RevokeVIP(RefundAmount);
        else if (CurrentIndex <= 3) g->PurchaseVIP(CurrentIndex, Quote->Prices[static_cast<std::size_t>(CurrentIndex)]);
    }
    // The confirmation is closed on its own, so it is not still open when the panel is next shown.
    Show(PurchaseConfirmation, false);
    gameObject()->SetActive(false);
}

void VipOperations::CancelConfirmation() { Show(PurchaseConfirmation, false); }

// The amount is ignored because BuyMembership compares the balance with the price again; if it
// still falls short, the player goes back to the store.
void VipOperations::CoinPurchaseCallback(int /*coin*/) {
    // Every duration resumes, the 7-day one (index 0) too, but only a purchase that waited.
    if (WaitingForCoins && CurrentIndex >= 0) BuyMembership(CurrentIndex);
}
