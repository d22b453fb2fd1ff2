#pragma once
// The lobby's cosmetics store: pages of table backgrounds, card backs and card-face decks (the
// tiles), the confirmation before a purchase, the not-enough-coins path, the deck preview, the
// success view after a purchase, the coin page with the web-shop link and the player's code.
// Coins are spent through the gateway, which the service checks against its catalogue.
#include <functional>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Object.h"

class Localization;
class ImageManager;
class PlayFabGateway;
namespace ui {
class Image;
class NotificationDialog;
class Text;
}  // namespace ui

class Store : public engine::Cloneable<Store> {
public:
    // ---- scene references ----
    Localization* Translator = nullptr;      // null: the app's translation asset
    ImageManager* MyImageManager = nullptr;  // null: the app's image asset
    engine::Ref<ui::NotificationDialog> ErrorDialog;
    engine::Ref<engine::GameObject> PurchaseType;  // shown when the title data offers "DualCurrency"
    engine::Ref<engine::GameObject> DollarPanel, TomanPanel;
    engine::Ref<engine::GameObject> PurchaseConfirmation;
    engine::Ref<ui::Text> PurchaseConfirmationText;
    engine::Ref<engine::GameObject> GoToCoinConfirmation;
    std::vector<engine::Ref<engine::GameObject>> Panels;    // the pages
    std::vector<engine::Ref<engine::GameObject>> Contents;  // scrolled contents of pages 1 onwards
    engine::Ref<ui::Text> PlayerID;
    engine::Ref<engine::GameObject> PreviewPanel, CardPanel;
    std::vector<engine::Ref<ui::Image>> PreviewSprites;
    engine::Vec2 Source{0, -720};  // where the preview slides in from (its anchored position)
    std::vector<std::string> AllBackGroundSprites;
    engine::Ref<engine::GameObject> SuccessfulPurchase, SoldCardsObject, BackGroundObject;
    std::vector<engine::Ref<ui::Image>> SoldCards;
    engine::Ref<ui::Image> BackGround;
    // Opens a web address in the browser; the default hands http(s) addresses to the desktop's
    // opener (no shell in between).
    std::function<void(const std::string&)> OpenURL;

    // ---- state ----
    std::string CurrentItemId;
    int Price = 0;
    int AmountOfCoinNeeded = 0;  // the shortfall of the last refused purchase

    void OnEnable() override;
    void OnApplicationFocus(bool focus) override;

    void PreparePurchaseItem(const std::string& item_class, int index, int price);
    void PurchaseItem();
    void CancelPurchase();
    void NeedToPurchaseCoin(int amount);
    // Accepting the coin offer: the coin page.
    void GoToCoins();
    void ClickOnButton(int index);
    void PreviewCards(int index);
    void ClosePreview();
    void SuccessfulCardFrontPurchase(int index);
    void SuccessfulCardBackPurchase(int index);
    void SuccessfulBackGroundPurchase(int index);
    void CloseSuccess();
    void RedirectToForoushgah();
    void BoroForoushgah();

    // The card bytes the success view shows of a bought deck: black joker, ten of hearts, jack of
    // spades, queen of diamonds, king of clubs, ace of hearts, red joker.
    static constexpr int SoldCardBytes[7] = {52, 35, 36, 41, 46, 51, 53};
    // The web shop's address for the player and the shortfall; empty without "Foroushgah".
    std::string WebShopAddress() const;

private:
    Localization& Words() const;
    ImageManager& Images() const;
    void ShowSuccess(bool cards);
    void OpenWebShop();
};
