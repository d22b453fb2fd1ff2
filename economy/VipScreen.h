#pragma once
// Builds the VIP panel: the player's picture with the outlined rank badge, the privileges, the
// four duration buttons for a non-member, the refund and days left with the cancel button for a
// member, and the confirmation. The panel starts hidden.
#include "platform/engine/GameObject.h"

class Store;
class VipOperations;

struct VipScreen {
    static VipOperations* Build(engine::GameObject* parent, Store* store);
};
