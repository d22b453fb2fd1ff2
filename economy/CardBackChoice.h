/*
 * Declares the card-back variant of CosmeticTile, which keeps the default card rules for ticks and
 * missing levels.
 */
#pragma once
// A card-back tile of the store.
#include <vector>

#include "economy/CosmeticTile.h"

class CardBackChoice : public engine::Cloneable<CardBackChoice, CosmeticTile> {
public:
    int CardBackIndex = 0;
    // Widgets that only make sense with a level; they are switched off when the index lies past
    // the level table.
    std::vector<engine::Ref<engine::GameObject>> LevelObjects;

    const char* Class() const override;
    int Index() const override { return CardBackIndex; }

protected:
    std::span<const int> PriceTable() const override;
    std::span<const int> LevelTable() const override;
    const char* ChoiceKey() const override;
    const char* TickName() const override { return "CardBackTick"; }
    void ShowPicture() override;
    void ShowSuccess() override;
    void HideLevelObjects() override;
};
