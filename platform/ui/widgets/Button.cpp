/*
 * Raises a button's click event while it is interactable, and copies its text and icon name into
 * the widgets that show them.
 */
#include "platform/ui/widgets/Button.h"

#include "platform/engine/GameObject.h"
#include "platform/ui/widgets/Image.h"
#include "platform/ui/widgets/Text.h"

namespace ui {

bool Button::Click() {
    if (!IsInteractable()) return false;
    onClick.Raise();
    return true;
}

Text* Button::Label() const {
    if (label) return label.get();
    return gameObject() ? gameObject()->GetComponentInChildren<Text>(true) : nullptr;
}

void Button::UpdateUI() {
    if (auto* t = Label()) t->text = buttonText;
    if (buttonIcon.empty()) return;
    Image* img = icon.get();
    // The search starts at the children, so an Image on the button's own object is not taken for
    // the icon.
    if (!img && gameObject())
        for (auto& ch : gameObject()->children())
            if ((img = ch->GetComponentInChildren<Image>(true))) break;
    if (img) img->SetSprite(buttonIcon);
}

}  // namespace ui
