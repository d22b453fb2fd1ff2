/*
 * Runs the life of a store tile for the derived kinds, which supply tables, keys and views. Awake
 * looks up price and level by index, and OnEnable works out from the preferences, inventory and
 * player level whether the tile is ticked and usable. A click then selects an available item or
 * passes a locked one to the store. The purchase event comes back to the tiles, and the one whose
 * id matches unlocks and selects itself.
 */
#include "economy/CosmeticTile.h"

#include <algorithm>

#include "backend/PlayFabGateway.h"
#include "core/presentation/AudioManger.h"
#include "core/presentation/ImageManager.h"
#include "economy/Store.h"
#include "platform/engine/App.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/widgets/Text.h"

namespace {
void Show(const engine::Ref<engine::GameObject>& go, bool on) {
    if (go) go->SetActive(on);
}
void Click() {
    if (auto* audio = AudioManger::instance()) audio->PlaySound("Click");
}
}  // namespace

ImageManager& CosmeticTile::Images() const { return MyImageManager ? *MyImageManager : ImageManager::Default(); }

std::string CosmeticTile::ItemId() const { return Class() + std::to_string(Index()); }

bool CosmeticTile::Owned() const {
    auto* g = PlayFabGateway::Get();
    if (!g) return false;
    // Both class and id must match.
    const std::string id = ItemId();
    return std::any_of(g->Items.begin(), g->Items.end(),
                       [&](const PlayFabGateway::ItemInstance& i) { return i.ItemClass == Class() && i.ItemId == id; });
}

void CosmeticTile::Awake() {
    const int i = Index();
    const auto prices = PriceTable();
    const auto levels = LevelTable();
    // An index outside a table is tolerated: the price falls back to 0 and the level to -1, which
    // Refresh treats as having no level.
    Price = i >= 0 && i < static_cast<int>(prices.size()) ? prices[static_cast<std::size_t>(i)] : 0;
    LevelNeeded = i >= 0 && i < static_cast<int>(levels.size()) ? levels[static_cast<std::size_t>(i)] : -1;
    if (!MyStore) MyStore = engine::GameObject::FindObjectOfType<Store>(true);
    if (LevelText) LevelText->text = std::to_string(LevelNeeded);
    if (PriceText) PriceText->text = std::to_string(Price);
    ShowPicture();
}

void CosmeticTile::OnEnable() {
    // Refreshing on each showing also picks up purchases made while the tile was disabled and not
    // listening.
    Refresh();
    if (auto* g = PlayFabGateway::Get())
        g->PurchaseItemCallback.Add([this](const std::string& item, int price) { OnPurchaseItemCallback(item, price); },
                                    this);
}

void CosmeticTile::OnDisable() {
    if (auto* g = PlayFabGateway::Get()) g->PurchaseItemCallback.RemoveOwner(this);
}

void CosmeticTile::Refresh() {
    // Without a stored choice the default is 0, so the tile with index 0 carries the tick.
    const int chosen = engine::App::Current().prefs().GetInt(ChoiceKey(), 0);
    Show(CheckMark, chosen == Index());
    auto* g = PlayFabGateway::Get();
    const int level = g ? g->GetLevel() : 0;
    const bool owned = Owned();
    if (!IsCardTile()) {
        // Owning the item beats the level: at level 3, an item needing 10 is open only if bought.
        // With no gateway the level counts as 0.
        ItemAvailable = owned || level >= LevelNeeded;
        Show(Requirements, !ItemAvailable);
    } else if (LevelNeeded >= 0) {
        ItemAvailable = owned || level >= LevelNeeded;
        Show(Requirements, !ItemAvailable);
    } else {
        // Level can't unlock this tile, so ItemAvailable keeps its initial false until the item is
        // owned.
        HideLevelObjects();
        // A tile without a level stays as it was until bought.
        if (owned) {
            Show(Requirements, false);
            ItemAvailable = true;
        }
    }
}

void CosmeticTile::OnItemClicked() {
    Click();
    if (ItemAvailable) {
        SelectThisCard();
        return;
    }
    auto* g = PlayFabGateway::Get();
    const int coins = g ? g->Data.Coin : 0;
    if (!MyStore) return;
    // Having exactly the price is enough. With 320 coins and a price of 500, the store is told
    // that 180 are lacking.
    if (coins >= Price) MyStore->PreparePurchaseItem(Class(), Index(), Price);
    else MyStore->NeedToPurchaseCoin(Price - coins);
}

void CosmeticTile::SelectThisCard() {
    Show(Requirements, false);
    engine::App::Current().prefs().SetInt(ChoiceKey(), Index());
    // The old tick is found by its shared object name, so it has to go before this tile's own is
    // shown; in the other order the search could hit the new tick and switch it off.
    if (auto* tick = engine::GameObject::Find(TickName()); tick && tick->activeInHierarchy()) tick->SetActive(false);
    Show(CheckMark, true);
}

void CosmeticTile::OnPurchaseItemCallback(const std::string& item_id, int /*price*/) {
    // Runs before the id test, so card tiles that weren't bought drop their tick too; the bought
    // one gets it back from SelectThisCard.
    if (IsCardTile()) Show(CheckMark, false);
    if (item_id != ItemId()) return;
    SelectThisCard();
    ItemAvailable = true;
    ShowSuccess();
}
