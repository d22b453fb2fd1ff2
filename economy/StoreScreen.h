#pragma once
// Builds the store panel: the coin page and the three item pages with one tile per item, the
// purchase confirmation, the coin offer, the error dialog, the deck preview and the success view.
#include <vector>

#include "platform/engine/GameObject.h"

class Store;
class BackGroundChoice;
class CardBackChoice;
class CardFrontChoice;

struct StoreScreen {
    Store* store = nullptr;
    engine::GameObject* root = nullptr;
    std::vector<BackGroundChoice*> backgrounds;
    std::vector<CardBackChoice*> cardBacks;
    std::vector<CardFrontChoice*> cardFronts;

    // The panel under `parent` (a root when null), inactive until shown; `page` is the page it
    // opens on (0 coins, 1 backgrounds, 2 card backs, 3 card faces).
    static StoreScreen Build(engine::GameObject* parent, int page = 2);
    void Show(bool on) const { root->SetActive(on); }
};
