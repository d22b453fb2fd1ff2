/*
 * Fills in CosmeticTile's hooks for card-face decks and adds a preview that runs apart from
 * selecting or buying. The base class drives the hooks, while OnDetailClick goes directly to the
 * store.
 */
#include "economy/CardFrontChoice.h"

#include "core/constants/Costs.h"
#include "core/constants/ItemClass.h"
#include "core/constants/Levels.h"
#include "core/presentation/AudioManger.h"
#include "core/presentation/ImageManager.h"
#include "core/services/CosmeticChoice.h"
#include "economy/Store.h"
#include "platform/engine/GameObject.h"

const char* CardFrontChoice::Class() const { return ItemClass::CardFront; }
std::span<const int> CardFrontChoice::PriceTable() const { return Costs::CardFront; }
std::span<const int> CardFrontChoice::LevelTable() const { return Levels::CardFront; }
const char* CardFrontChoice::ChoiceKey() const { return CosmeticChoice::CardFrontKey(); }

// The tile's picture is scene data.
void CardFrontChoice::ShowPicture() {}

void CardFrontChoice::ShowSuccess() {
    if (MyStore) MyStore->SuccessfulCardFrontPurchase(CardIndex);
}

// Reached from Refresh only for a tile whose LevelNeeded is negative; nothing here switches the
// widgets on again.
void CardFrontChoice::HideLevelObjects() {
    for (auto& o : LevelObjects)
        if (o) o->SetActive(false);
}

// Opens the preview whether or not the deck is unlocked, and changes neither the stored choice nor
// the coins.
void CardFrontChoice::OnDetailClick() {
    if (auto* audio = AudioManger::instance()) audio->PlaySound("Click");
    if (MyStore) MyStore->PreviewCards(CardIndex);
}
