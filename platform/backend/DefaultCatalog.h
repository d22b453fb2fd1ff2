#pragma once
// The catalogue "ShopItems" a new service starts with: the cosmetic items by class and index at
// the app's coin prices (index 0 is the free default), the VIP levels and the coin packs (not sold
// for coins), and a one-day chat mute. Operators change it with the admin command.
#include <vector>

#include "platform/backend/CatalogItem.h"

namespace backend {

class Store;

class DefaultCatalog {
public:
    static std::vector<CatalogItem> Items();
    static void Seed(Store& store);
};

}  // namespace backend
