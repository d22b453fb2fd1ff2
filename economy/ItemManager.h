#pragma once
// Acts on what arrives in the backend inventory when the lobby has joined the networking lobby:
// a coin award, an administrator message or response, a coin pack, and the one-time VIP
// celebration. The award and the pack each keep their own instance and coins, so redeeming one
// never redeems the other; the service pays the catalogue's coins.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "backend/PlayFabGateway.h"
#include "platform/engine/Component.h"
#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"

class Localization;
class ImageManager;
namespace engine {
class GameObject;
}
namespace ui {
class Image;
class Text;
}  // namespace ui

class ItemManager : public engine::Cloneable<ItemManager> {
public:
    Localization* Translator = nullptr;      // null: the app's translation asset
    ImageManager* MyImageManager = nullptr;  // null: the app's image asset
    // The award dialog and its coins.
    engine::Ref<engine::GameObject> PrizePanel;
    engine::Ref<ui::Text> CoinRewardAmount;
    // The coin-pack dialog, its coins and one picture per pack (pack n at index n - 1).
    engine::Ref<engine::GameObject> ShopItemsPanel;
    engine::Ref<ui::Text> ShopAmount;
    std::vector<engine::Ref<engine::GameObject>> CoinPackPictures;
    engine::Ref<engine::GameObject> StorePanel;
    // The pack to redeem ("" and 0 when none).
    std::string CurrentPrizeInstanceId;
    int CoinReward = 0;
    // The award to redeem, apart from the pack.
    std::string CurrentAwardInstanceId;
    int AwardReward = 0;
    engine::Ref<engine::GameObject> AdminMessagePanel;
    engine::Ref<ui::Text> ContentText;
    std::string CurrentMessageInstanceId;
    // The VIP celebration.
    engine::Ref<engine::GameObject> VIPPanel;
    engine::Ref<engine::GameObject> ProfileObjects;
    engine::Ref<engine::GameObject> Cutter;
    engine::Ref<ui::Image> ProfilePic;
    engine::Ref<ui::Image> RankPic;
    engine::Ref<ui::Image> TopRankPic;

    // Called by the lobby once it has joined the networking lobby.
    void HandleItems();
    // The coin-pack dialog's button.
    void UseShopItem();
    // The award dialog's button.
    void UseAwardItem();
    void UseItemMessage();
    void RefreshItems(const nlohmann::json& info);

    void OnEnable() override;
    void OnDisable() override;

private:
    void ShowPack(const PlayFabGateway::ItemInstance& item);
    void CheckVip();
    engine::Routine VipCelebration();
    Localization& Words() const;
    ImageManager& Images() const;
};
