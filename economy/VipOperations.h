#pragma once
// The VIP panel: a player without membership buys one of four durations with coins, a member
// cancels for a pro-rata refund. Prices and the refund are the service's own figures, asked for
// each time the panel shows; until they arrive nothing can be bought or cancelled.
#include <optional>
#include <vector>

#include "economy/VipQuote.h"
#include "platform/engine/Component.h"
#include "platform/engine/Object.h"

class Localization;
class ImageManager;
class Store;
class VipItem;
namespace ui {
class Image;
class Text;
}  // namespace ui

class VipOperations : public engine::Cloneable<VipOperations> {
public:
    Localization* Translator = nullptr;
    ImageManager* MyImageManager = nullptr;
    engine::Ref<Store> MyStore;
    engine::Ref<engine::GameObject> PurchaseItems, CancelItems;
    engine::Ref<ui::Image> ProfilePicture, RankImage;
    engine::Ref<engine::GameObject> PurchaseConfirmation;
    engine::Ref<ui::Text> PurchaseConfirmationText;
    engine::Ref<ui::Text> RefundAmountText, TimeLeft;
    std::vector<engine::Ref<ui::Text>> VIPDescriptions;
    std::vector<engine::Ref<VipItem>> Items;

    int RefundAmount = 0;
    int CurrentIndex = 0;  // the duration being bought; -1 while a cancellation is confirmed
    bool WaitingForCoins = false;  // a purchase sent to the coin offer, resumed once coins come
    // The service's figures of this showing; none until they arrive.
    std::optional<VipQuote> Quote;

    void OnEnable() override;
    void OnDisable() override;

    void BuyMembership(int index);
    void CancelMembership();
    void PurchasedConfirm();
    void CancelConfirmation();
    void CoinPurchaseCallback(int coin);

private:
    void TakeQuote(const VipQuote& quote);
    Localization& Words() const;
    // Each showing asks anew; an answer for an earlier showing is dropped.
    int showing_ = 0;
};
