#pragma once
// A card-face deck tile of the store, with a detail button that previews the deck.
#include <vector>

#include "economy/CosmeticTile.h"

class CardFrontChoice : public engine::Cloneable<CardFrontChoice, CosmeticTile> {
public:
    int CardIndex = 0;
    std::vector<engine::Ref<engine::GameObject>> LevelObjects;

    const char* Class() const override;
    int Index() const override { return CardIndex; }
    void OnDetailClick();

protected:
    std::span<const int> PriceTable() const override;
    std::span<const int> LevelTable() const override;
    const char* ChoiceKey() const override;
    const char* TickName() const override { return "CardFrontTick"; }
    void ShowPicture() override;
    void ShowSuccess() override;
    void HideLevelObjects() override;
};
