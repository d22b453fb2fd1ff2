/*
 * Supplies the background-specific tables, preference key, picture and success view that
 * CosmeticTile's shared set-up, refresh and purchase steps call for.
 */
#include "economy/BackGroundChoice.h"

#include "core/constants/Costs.h"
#include "core/constants/ItemClass.h"
#include "core/constants/Levels.h"
#include "core/presentation/ImageManager.h"
#include "core/services/CosmeticChoice.h"
#include "economy/Store.h"
#include "platform/ui/widgets/Image.h"

const char* BackGroundChoice::Class() const { return ItemClass::BackGround; }
std::span<const int> BackGroundChoice::PriceTable() const { return Costs::BackGround; }
std::span<const int> BackGroundChoice::LevelTable() const { return Levels::BackGround; }
const char* BackGroundChoice::ChoiceKey() const { return CosmeticChoice::BackGroundKey(); }

void BackGroundChoice::ShowPicture() {
    // The tile's own list wins over the image asset's when it has entries. An index outside the
    // chosen list leaves the sprite as it was, so with 5 backgrounds only 0 to 4 set one.
    const auto& all = AllBackGrounds.empty() ? Images().Backgrounds : AllBackGrounds;
    if (SpriteImage && BackGroundIndex >= 0 && BackGroundIndex < static_cast<int>(all.size()))
        SpriteImage->SetSprite(all[static_cast<std::size_t>(BackGroundIndex)]);
}

void BackGroundChoice::ShowSuccess() {
    if (MyStore) MyStore->SuccessfulBackGroundPurchase(BackGroundIndex);
}
