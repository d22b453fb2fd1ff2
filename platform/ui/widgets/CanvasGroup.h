#pragma once
// Fades and locks a whole branch of widgets: alpha multiplies down the tree, and a group that is
// not interactable (or does not block raycasts) switches off the buttons and fields below it.
#include "platform/engine/Component.h"

namespace engine { class GameObject; }

namespace ui {

class CanvasGroup : public engine::Cloneable<CanvasGroup> {
public:
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;

    // Product of the alphas of the enabled groups on the object and above it.
    static float EffectiveAlpha(const engine::GameObject* go);
    // No enabled group on the object or above it turns interaction off.
    static bool AllowsInteraction(const engine::GameObject* go);
    // No enabled group on the object or above it stops raycasts (clicks).
    static bool AllowsRaycasts(const engine::GameObject* go);
};

}  // namespace ui
