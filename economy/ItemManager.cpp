/*
 * Turns inventory items into dialogs and redeems them when the player presses the dialog's button.
 * Items come in two ways: HandleItems takes at most one award, one message and one coin pack out
 * of the gateway's Items, while RefreshItems reads the inventory in a refreshed info payload and
 * looks for a coin pack alone. Showing a dialog stores the item's instance id, and its coins where
 * it has any; the matching Use method hands them to the gateway and clears them. Both ways end in
 * CheckVip, which starts the celebration once.
 */
#include "economy/ItemManager.h"

#include <algorithm>

#include "core/constants/Keys.h"
#include "core/presentation/AudioManger.h"
#include "core/presentation/ImageManager.h"
#include "core/presentation/Localization.h"
#include "platform/engine/App.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/ui/tween/Tweener.h"
#include "platform/ui/widgets/Image.h"
#include "platform/ui/widgets/Text.h"

using engine::Debug;
using Item = PlayFabGateway::ItemInstance;

namespace {
void Play(const char* sound) {
    if (auto* audio = AudioManger::instance()) audio->PlaySound(sound);
}

// The coins a display name holds; none for a text that is not a whole positive number.
std::optional<int> Coins(const Item& item) {
    // std::stoi throws when the text does not begin with a number or the number does not fit an
    // int. It also stops quietly at the first other character, so the used length is compared:
    // "500" gives 500, while "500 coins" gives none.
    try {
        std::size_t used = 0;
        const int n = std::stoi(item.DisplayName, &used);
        if (used == item.DisplayName.size() && n > 0) return n;
    } catch (const std::exception&) {
    }
    Debug::LogWarning("The " + item.ItemClass + " item " + item.ItemInstanceId + " names no coins: " + item.DisplayName);
    return std::nullopt;
}

// Gives items.end() when nothing matches, so callers compare before they read or erase.
template <class Pred>
std::vector<Item>::iterator First(std::vector<Item>& items, Pred pred) {
    return std::find_if(items.begin(), items.end(), pred);
}
}  // namespace

Localization& ItemManager::Words() const { return Translator ? *Translator : Localization::Default(); }
ImageManager& ItemManager::Images() const { return MyImageManager ? *MyImageManager : ImageManager::Default(); }

void ItemManager::OnEnable() {
    if (PlayFabGateway* g = PlayFabGateway::Get())
        g->MyInfoRefresh.Add([this](const nlohmann::json& info) { RefreshItems(info); }, this);
}

void ItemManager::OnDisable() {
    if (PlayFabGateway* g = PlayFabGateway::Get()) g->MyInfoRefresh.RemoveOwner(this);
}

void ItemManager::HandleItems() {
    PlayFabGateway* g = PlayFabGateway::Get();
    if (!g) return;
    auto& items = g->Items;
    // One award is taken per call; a further one stays in Items for a later call.
    if (auto award = First(items, [](const Item& i) { return i.ItemClass == "Award"; }); award != items.end()) {
        if (auto coins = Coins(*award)) {
            CurrentAwardInstanceId = award->ItemInstanceId;
            AwardReward = *coins;
            if (CoinRewardAmount) CoinRewardAmount->text = award->DisplayName;
            if (PrizePanel) PrizePanel->SetActive(true);
        }
        // Erased even when its coins did not read, so the same entry is not met again in this
        // list. Erasing invalidates iterators, which is why each search below starts afresh.
        items.erase(award);
    }
    if (auto message = First(items, [](const Item& i) { return i.ItemClass == "Message" || i.ItemClass == "Response"; });
        message != items.end()) {
        CurrentMessageInstanceId = message->ItemInstanceId;
        if (message->ItemClass == "Message") {
            const std::string& text = message->DisplayName;
            // The text holds English, then a bar, then Persian: "Hi|Salam" shows "Hi" in English
            // and "Salam" in Farsi. Without a bar find gives npos, and substr(0, npos) is the
            // whole text.
            const auto bar = text.find('|');
            const Language language = Words().CurrentLanguage;
            if (language == Language::English) {
                if (ContentText) ContentText->SetText(text.substr(0, bar), true);
            } else if (language == Language::Farsi) {
                // A message without a Persian part shows its only text.
                if (ContentText) ContentText->SetText(bar == std::string::npos ? text : text.substr(bar + 1), true);
            }
        } else if (ContentText) {
            ContentText->SetText(message->DisplayName, true);
        }
        if (AdminMessagePanel) AdminMessagePanel->SetActive(true);
        items.erase(message);
    }
    if (auto pack = First(items, [](const Item& i) { return i.ItemClass == "Shop"; }); pack != items.end()) {
        // Copied first, because erasing ends the life of the element that the iterator points to.
        const Item copy = *pack;
        items.erase(pack);
        ShowPack(copy);
    }
    CheckVip();
}

void ItemManager::ShowPack(const Item& item) {
    auto coins = Coins(item);
    // Leaves before any state changes, so a pack without readable coins does not disturb the one
    // on show.
    if (!coins) return;
    CurrentPrizeInstanceId = item.ItemInstanceId;
    CoinReward = *coins;
    if (ShopAmount) ShopAmount->text = item.DisplayName;
    if (ShopItemsPanel) ShopItemsPanel->SetActive(true);
    // The last character of the item id picks the picture: an id ending in 3 shows index 2. An
    // empty id, a zero or a letter gives 0, which logs a warning and leaves the dialog open
    // without a picture.
    const char last = item.ItemId.empty() ? '?' : item.ItemId.back();
    const int d = last >= '1' && last <= '9' ? last - '0' : 0;
    if (d >= 1 && d <= static_cast<int>(CoinPackPictures.size()) && CoinPackPictures[static_cast<std::size_t>(d - 1)])
        CoinPackPictures[static_cast<std::size_t>(d - 1)]->SetActive(true);
    else
        Debug::LogWarning("No picture for the coin pack " + item.ItemId);
    Play("Triumph");
}

void ItemManager::CheckVip() {
    PlayFabGateway* g = PlayFabGateway::Get();
    auto& prefs = engine::App::Current().prefs();
    // The stored key marks the celebration as shown. It is written before the coroutine starts, so
    // a further call during the animation does not start a second one.
    if (!g || prefs.HasKey(Keys::VIP) || !g->VipStatus()) return;
    prefs.SetString(Keys::VIP, "True");
    StartCoroutine(VipCelebration());
}

void ItemManager::UseShopItem() {
    PlayFabGateway* g = PlayFabGateway::Get();
    // Id and coins are cleared after use, so pressing again consumes nothing.
    if (CoinReward > 0 && g) g->ConsumeCoinpack(CurrentPrizeInstanceId, CoinReward);
    CurrentPrizeInstanceId.clear();
    CoinReward = 0;
    // Which picture was shown is not remembered, so all of them are hidden.
    for (auto& picture : CoinPackPictures)
        if (picture) picture->SetActive(false);
    if (ShopItemsPanel) ShopItemsPanel->SetActive(false);
    if (StorePanel) StorePanel->SetActive(false);
}

void ItemManager::UseAwardItem() {
    PlayFabGateway* g = PlayFabGateway::Get();
    if (AwardReward > 0 && g) g->ConsumeCoinpack(CurrentAwardInstanceId, AwardReward);
    CurrentAwardInstanceId.clear();
    AwardReward = 0;
    if (PrizePanel) PrizePanel->SetActive(false);
    if (StorePanel) StorePanel->SetActive(false);
}

void ItemManager::UseItemMessage() {
    PlayFabGateway* g = PlayFabGateway::Get();
    if (g && !CurrentMessageInstanceId.empty()) g->ConsumeItem(CurrentMessageInstanceId);
    CurrentMessageInstanceId.clear();
    if (AdminMessagePanel) AdminMessagePanel->SetActive(false);
    Play("Click");
}

void ItemManager::RefreshItems(const nlohmann::json& info) {
    const auto payload = info.value("InfoResultPayload", nlohmann::json::object());
    // value() throws on JSON that is not an object, so the payload's type is tested before it is
    // read. The info argument itself has to be an object for the same reason.
    const auto inventory = payload.is_object() ? payload.value("UserInventory", nlohmann::json::array()) : nlohmann::json::array();
    if (inventory.is_array()) {
        for (const auto& entry : inventory) {
            if (!entry.is_object()) continue;
            Item item = PlayFabGateway::ReadItem(entry);
            // The pack shown now is not shown again while it waits to be redeemed.
            if (item.ItemClass == "Shop" && item.ItemInstanceId != CurrentPrizeInstanceId) {
                ShowPack(item);
                break;
            }
        }
    }
    CheckVip();
}

// Runs over several frames. The level is read once at the start, so the badge drawn before the cut
// and the two drawn after it show the same level.
engine::Routine ItemManager::VipCelebration() {
    PlayFabGateway* g = PlayFabGateway::Get();
    if (VIPPanel) VIPPanel->SetActive(true);
    Play("Successful");
    const int level = g ? g->GetLevel() : 0;
    ImageManager& images = Images();
    if (RankPic) images.DrawRank(RankPic.get(), level, false);
    if (ProfilePic) images.UpdateProfilePic(ProfilePic.get(), PlayFabOperation::ID());
    co_await engine::WaitForSeconds(2);
    if (Cutter) {
        // Put back to its starting angle so that the sweep begins from the same place. The sweep
        // takes 0.5 seconds and the wait after it 0.7, so it has ended before the badges change.
        Cutter->transform().SetLocalEulerAngles({0, 0, -70});
        ui::Tweener::RotateLocal(Cutter.get(), {0, 0, 30}, 0.5f).SetEase(ui::EaseType::Linear);
    }
    co_await engine::WaitForSeconds(0.7);
    Play("Fire");
    if (RankPic) images.DrawRank(RankPic.get(), level, true);
    if (TopRankPic) images.DrawRank(TopRankPic.get(), level, true);
    if (ProfileObjects) ui::Tweener::Move(ProfileObjects.get(), {-0.5f, -0.2f, 0}, 0.3f).SetDelay(0.1f).SetEase(ui::EaseType::Wobble);
}
