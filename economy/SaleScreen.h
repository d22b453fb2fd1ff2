#pragma once
// Builds the sale offers: the sale store and VIP sale buttons, the VIP sale panel, the bundle
// panel with its preview of four groups of cards, the confirmation and the success view.
#include "platform/engine/GameObject.h"

class SaleOperations;
class Store;

struct SaleScreen {
    // Inactive under `parent`; the sales run when it is first shown.
    static SaleOperations* Build(engine::GameObject* parent, Store* store);
};
