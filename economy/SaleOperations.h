#pragma once
// The timed sale offers that the title data switches on: a discounted VIP membership, a
// discounted bundle of three cosmetic items with an animated preview, the sale store button and a
// wobble on the sale buttons. The bundle's price is the catalogue's, as the service answered it;
// what a price text shows is never read back as a price.
#include <array>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"

class Localization;
class ImageManager;
class Store;
namespace ui {
class Image;
class Text;
}  // namespace ui

class SaleOperations : public engine::Cloneable<SaleOperations> {
public:
    Localization* Translator = nullptr;
    ImageManager* MyImageManager = nullptr;
    engine::Ref<Store> MyStore;
    engine::Ref<engine::GameObject> SaleStore;
    // VIP sale
    engine::Ref<engine::GameObject> SaleVIP, SaleVIPPanel;
    engine::Ref<ui::Text> SaleVipText, OldPriceRoyal, NewPriceRoyal, DiscountAmountVIP;
    engine::Ref<ui::Image> SaleRankImage, SaleProfilePicture;
    engine::Vec3 PunchRotationVector{0, 0, 40};
    // bundle sale
    engine::Ref<engine::GameObject> BundleObjects;
    engine::Ref<ui::Text> SaleBundleText, OldPriceBundle, NewPriceBundle, DiscountAmountBundle;
    engine::Ref<ui::Image> BackGround;
    std::array<engine::Ref<engine::GameObject>, 2> DiscountObject{};  // 0 VIP, 1 bundle
    engine::Vec3 DiscountRotation{0, 0, -36};
    std::vector<engine::Ref<ui::Image>> DemoCards;  // groups of four
    engine::Vec2 Center{};
    std::array<engine::Vec2, 4> StartPositionCard{};
    std::array<engine::Vec3, 4> StartRotationCard{};
    std::array<int, 4> CardValuesToDemo{48, 45, 42, 11};
    std::string BundleItemId;
    int BackGroundIndex = 0, CardFrontIndex = 0, CardBackIndex = 0;
    // The bundle's price in the catalogue's answer; 0 until it came.
    int BundlePrice = 0;
    engine::Ref<engine::GameObject> PurchaseConfirmation;
    engine::Ref<ui::Text> PurchaseConfirmationText;
    engine::Ref<engine::GameObject> SuccessfulPurchase;
    engine::Ref<ui::Image> SoldBackGround;
    std::vector<engine::Ref<ui::Image>> SoldCardsBack, SoldCardsFront;

    // The player turned an offer down: no sale panel for the rest of the app's run.
    static bool& OfferDenied();

    void Start() override;  // the sales, when the component first runs
    void OnEnable() override;
    void OnDisable() override;

    void ShowOffAnimation();
    void CheckVipSale();
    void ShowVIPSale(const std::string& vip_value);
    static int RoundToNearestMultipleOf5(int number);
    // The rounded discount of `now` on `old`.
    static int Discount(int old, int now);
    void DenySaleOffer();
    void CheckBundleSale();
    void BundleInfoCallback(const std::vector<std::string>& items, int coin_needed);
    bool ValidSaleForPlayer() const;
    void Animate4Cards();
    void OnPurchaseClicked();
    void AcceptBundleOffer();
    void OnBundlePurchase(const std::string& item_id, int price);
    void RejectBundleOffer();
    void CloseSuccess();

private:
    Localization& Words() const;
    ImageManager& Images() const;
    std::string LanguagePart(const std::string& key) const;
    engine::Routine ShowOffLoop(int every);
    engine::Routine PreviewLoop();
    void Swing(const engine::Ref<engine::GameObject>& badge);
    engine::RoutineHandle preview_;
};
