/*
 * Checks the widget's own flag and state first, and asks CanvasGroup only when both allow input.
 */
#include "platform/ui/widgets/Selectable.h"

#include "platform/engine/GameObject.h"
#include "platform/ui/widgets/CanvasGroup.h"

namespace ui {

bool Selectable::IsInteractable() const {
    return interactable && isActiveAndEnabled() && CanvasGroup::AllowsInteraction(gameObject());
}

}  // namespace ui
