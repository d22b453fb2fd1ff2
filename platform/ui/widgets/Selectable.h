#pragma once
// Base of the widgets a player can press or edit: they take input only while interactable, active
// and enabled, and while no CanvasGroup above them turns interaction off.
#include "platform/engine/Component.h"

namespace ui {

class Selectable : public engine::Component {
public:
    bool interactable = true;
    // Whether input reaches the widget now.
    bool IsInteractable() const;
};

}  // namespace ui
