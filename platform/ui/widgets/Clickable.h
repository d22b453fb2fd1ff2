#pragma once
// Makes a world sprite answer clicks and touches: when the pointer is pressed and released over the
// sprite drawn by the SpriteRenderer of the same object (the topmost such sprite, after the UI), the
// window raises onClick with the object. A template's handlers come along with its copies, so a handler should act on the
// object it is given rather than on an object it captured.
#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/GameObject.h"

namespace ui {

class Clickable : public engine::Cloneable<Clickable> {
public:
    bool interactable = true;
    engine::Event<engine::GameObject*> onClick;

    // True when the click was taken (interactable, enabled and on an active object).
    bool Click() {
        if (!interactable || !isActiveAndEnabled()) return false;
        onClick.Raise(gameObject());
        return true;
    }
};

}  // namespace ui
