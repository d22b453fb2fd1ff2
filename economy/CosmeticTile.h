#pragma once
// One item tile of the store: a table background, a card back or a card-face deck. It unlocks at
// a player level or is bought earlier with coins; ownership is the inventory's (both games), the
// choice is stored per game. The three kinds differ in their tables, key, picture and success
// view, and in how a tile without a level behaves.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Object.h"

class ImageManager;
class Store;
namespace ui {
class Image;
class Text;
}  // namespace ui

class CosmeticTile : public engine::Component {
public:
    // ---- scene references ----
    engine::Ref<engine::GameObject> CheckMark;     // named by its class's tick name
    engine::Ref<engine::GameObject> Requirements;  // the locked overlay with the level
    engine::Ref<ui::Text> LevelText, PriceText;
    engine::Ref<ui::Image> SpriteImage;
    ImageManager* MyImageManager = nullptr;  // null: the app's image asset

    // ---- state ----
    int Price = 0;
    int LevelNeeded = -1;  // stays -1 past the level table
    bool ItemAvailable = false;
    engine::Ref<Store> MyStore;

    void Awake() override;      // set-up
    void OnEnable() override;   // refresh
    void OnDisable() override;  // leave

    void OnItemClicked();
    void SelectThisCard();
    void OnPurchaseItemCallback(const std::string& item_id, int price);

    virtual const char* Class() const = 0;
    virtual int Index() const = 0;
    // The class followed by the index: the catalogue item id.
    std::string ItemId() const;
    // The inventory holds the item.
    bool Owned() const;

protected:
    virtual std::span<const int> PriceTable() const = 0;
    virtual std::span<const int> LevelTable() const = 0;
    // The stored-preference key of the class for the running game.
    virtual const char* ChoiceKey() const = 0;
    virtual const char* TickName() const = 0;
    virtual void ShowPicture() = 0;
    virtual void ShowSuccess() = 0;
    // Card tiles lose their tick on every purchase and hide their level widgets without a level.
    virtual bool IsCardTile() const { return true; }
    virtual void HideLevelObjects() {}
    ImageManager& Images() const;

private:
    void Refresh();
};
