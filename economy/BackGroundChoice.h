/*
 * Declares the tile whose BackGroundIndex picks its price, level, sprite and item id through the
 * CosmeticTile hooks.
 */
#pragma once
// A table-background tile of the store.
#include <string>
#include <vector>

#include "economy/CosmeticTile.h"

class BackGroundChoice : public engine::Cloneable<BackGroundChoice, CosmeticTile> {
public:
    int BackGroundIndex = 0;
    std::vector<std::string> AllBackGrounds;  // empty: the image asset's backgrounds

    const char* Class() const override;
    int Index() const override { return BackGroundIndex; }

protected:
    std::span<const int> PriceTable() const override;
    std::span<const int> LevelTable() const override;
    const char* ChoiceKey() const override;
    const char* TickName() const override { return "BackGroundTick"; }
    void ShowPicture() override;
    void ShowSuccess() override;
    // Selects the plain level rule in Refresh: past the level table LevelNeeded is -1, so the tile
    // is open at any level.
    bool IsCardTile() const override { return false; }
};
