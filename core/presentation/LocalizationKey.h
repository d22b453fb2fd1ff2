#pragma once
// Binds a widget to a translation: at its first frame it shows Translate(key, Name) of the app's
// translation asset, and Localization::TranslateEverything() writes it again after a language
// change. Every target that is set receives the text; any may be absent.
#include <string>
#include <vector>

#include "core/presentation/TranslateKey.h"
#include "platform/engine/Component.h"
#include "platform/engine/Object.h"

namespace ui {
class Button;
class Text;
class HorizontalSelector;
class ModalWindow;
}  // namespace ui

class Localization;

class LocalizationKey : public engine::Cloneable<LocalizationKey> {
public:
    engine::Ref<ui::Button> TranslatableButton;   // icon button: its button text
    engine::Ref<ui::Button> TranslatableButton2;  // basic button: its button text
    engine::Ref<ui::Text> TranslatableText;
    // Item titles from the text split at each comma.
    engine::Ref<ui::HorizontalSelector> TranslatableHorizontalSelector;
    engine::Ref<ui::ModalWindow> TranslatableModalWindowManager;  // its title

    // What to translate: key first when it is not None, else Name.
    TranslateKey key = TranslateKey::None;
    std::string Name;

    // Filled at the first frame with every translation asset of the app.
    std::vector<Localization*> Translator;

    // Writes the text into every present target; an empty text only logs a warning.
    void SetText(const std::string& message);

    void Start() override;
};
