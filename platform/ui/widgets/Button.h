#pragma once
// A push button. Click() is what the renderer (and tests) call when it is pressed; it does nothing
// while the button is not interactable. buttonText / buttonIcon are the kit button's content;
// UpdateUI() writes them into its label and icon (or the first Text / Image below the button).
#include <string>

#include "platform/engine/Event.h"
#include "platform/engine/Object.h"
#include "platform/ui/widgets/Selectable.h"

namespace ui {

class Text;
class Image;

class Button : public engine::Cloneable<Button, Selectable> {
public:
    engine::Event<> onClick;
    std::string buttonText;
    std::string buttonIcon;  // sprite name; empty keeps the icon's sprite
    engine::Ref<Text> label;
    engine::Ref<Image> icon;

    // True when the click was taken.
    bool Click();
    void UpdateUI();
    Text* Label() const;
};

}  // namespace ui
