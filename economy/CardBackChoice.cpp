/*
 * Fills in CosmeticTile's hooks for card backs, so the base class can price, unlock, draw and
 * select them without knowing the kind.
 */
#include "economy/CardBackChoice.h"

#include "core/constants/Costs.h"
#include "core/constants/ItemClass.h"
#include "core/constants/Levels.h"
#include "core/presentation/ImageManager.h"
#include "core/services/CosmeticChoice.h"
#include "economy/Store.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/widgets/Image.h"

const char* CardBackChoice::Class() const { return ItemClass::CardBack; }
std::span<const int> CardBackChoice::PriceTable() const { return Costs::CardBack; }
std::span<const int> CardBackChoice::LevelTable() const { return Levels::CardBack; }
const char* CardBackChoice::ChoiceKey() const { return CosmeticChoice::CardBackKey(); }

void CardBackChoice::ShowPicture() {
    // Sprites come only from the image asset, and an index outside its list keeps the current
    // sprite.
    const auto& backs = Images().CardBack;
    if (SpriteImage && CardBackIndex >= 0 && CardBackIndex < static_cast<int>(backs.size()))
        SpriteImage->SetSprite(backs[static_cast<std::size_t>(CardBackIndex)]);
}

void CardBackChoice::ShowSuccess() {
    if (MyStore) MyStore->SuccessfulCardBackPurchase(CardBackIndex);
}

// Called by the base's Refresh when the tile has no level to show. Empty entries in the list are
// skipped.
void CardBackChoice::HideLevelObjects() {
    for (auto& o : LevelObjects)
        if (o) o->SetActive(false);
}
