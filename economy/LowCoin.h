#pragma once
// The not-enough-coins panel: its buy button shows only for a player above level 1 in either game.
#include "platform/engine/Component.h"
#include "platform/engine/Object.h"

namespace engine {
class GameObject;
}

class LowCoin : public engine::Cloneable<LowCoin> {
public:
    engine::Ref<engine::GameObject> BuyButton;
    void OnEnable() override;
};
