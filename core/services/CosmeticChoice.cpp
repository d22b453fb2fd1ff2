/*
 * Picks the preference key of the running game for each cosmetic choice and writes the chosen
 * index under it. The key is worked out at each call, so the same Select call can write to a
 * different key depending on the game.
 */
#include "core/services/CosmeticChoice.h"

#include "core/constants/Keys.h"
#include "core/util/Utils.h"
#include "platform/engine/App.h"

namespace {
void Store(const char* key, int index) { engine::App::Current().prefs().SetInt(key, index); }
}  // namespace

const char* CosmeticChoice::BackGroundKey() {
    return Utils::IsItShelem() ? Keys::BackGroundChoiceShelem : Keys::BackGroundChoiceHokm;
}
const char* CosmeticChoice::CardBackKey() {
    return Utils::IsItShelem() ? Keys::CardBackChoiceShelem : Keys::CardBackChoiceHokm;
}
const char* CosmeticChoice::CardFrontKey() {
    return Utils::IsItShelem() ? Keys::CardFrontChoiceShelem : Keys::CardFrontChoiceHokm;
}

void CosmeticChoice::SelectBackGround(int index) { Store(BackGroundKey(), index); }
void CosmeticChoice::SelectCardBack(int index) { Store(CardBackKey(), index); }
void CosmeticChoice::SelectCardFront(int index) { Store(CardFrontKey(), index); }

// An index of 0 or below leaves that choice as it is, whereas the Select methods store 0 too.
// StoreBundle(3, 0, 2) sets both background keys to 3 and both card back keys to 2, and keeps the
// fronts.
void CosmeticChoice::StoreBundle(int background, int cardFront, int cardBack) {
    if (background > 0) {
        Store(Keys::BackGroundChoiceShelem, background);
        Store(Keys::BackGroundChoiceHokm, background);
    }
    if (cardFront > 0) {
        Store(Keys::CardFrontChoiceShelem, cardFront);
        Store(Keys::CardFrontChoiceHokm, cardFront);
    }
    if (cardBack > 0) {
        Store(Keys::CardBackChoiceShelem, cardBack);
        Store(Keys::CardBackChoiceHokm, cardBack);
    }
}
