#pragma once
// The builders the start screen and the lobby's panels are made with: the table scenes' small
// builders, the lobby's look, and texts bound to the translation asset so a language change
// re-translates them.
#include <string>
#include <utility>

#include "core/presentation/Localization.h"
#include "core/presentation/LocalizationKey.h"
#include "modes/session/panels/TableWidgets.h"

namespace LobbyUi {

using TableScene::Button;
using TableScene::Label;
using TableScene::Panel;
using TableScene::Rect;

// The lobby's look.
inline const TableScene::PanelStyle& Style() {
    static const TableScene::PanelStyle s{engine::Color(0.07f, 0.16f, 0.22f, 0.96f), engine::Color::white(),
                                          engine::Color(1, 0.85f, 0.35f, 1)};
    return s;
}
inline const TableScene::PanelStyle& Bar() {
    static const TableScene::PanelStyle s{engine::Color(0.04f, 0.1f, 0.14f, 1), engine::Color::white(),
                                          engine::Color(1, 0.85f, 0.35f, 1), ""};
    return s;
}

// The text under `name` of the translation asset now, and again at every language change.
inline ui::Text* Translated(ui::Text* text, const std::string& name) {
    auto* key = text->gameObject()->AddComponent<LocalizationKey>();
    key->TranslatableText = engine::Ref<ui::Text>(text);
    key->Name = name;
    const std::string now = Localization::Default().Translate(name);
    if (!now.empty()) text->text = now;
    return text;
}
inline ui::Button* Translated(ui::Button* button, const std::string& name) {
    auto* key = button->gameObject()->AddComponent<LocalizationKey>();
    key->TranslatableButton2 = engine::Ref<ui::Button>(button);
    key->Name = name;
    const std::string now = Localization::Default().Translate(name);
    if (!now.empty()) button->buttonText = now;
    return button;
}

// The Persian face draws smaller than the Latin one at one pixel size: the small texts of the
// bars grow a little when the lobby is built in Persian.
inline float BarTextSize(float size) {
    return Localization::Default().CurrentLanguage == Language::Farsi ? size + 3 : size;
}

// A bar button whose text is the translation of `phrase` at a size that fits the button: the kit
// draws a label-less button's text at a size taken from the button's height, so a small button
// gets a label of its own. An empty phrase leaves the label's text to the caller.
template <class Fn>
ui::Button* FittedButton(engine::GameObject* parent, const std::string& name, engine::Vec2 anchor, engine::Vec2 pos,
                         engine::Vec2 size, const std::string& phrase, float fontSize, Fn fn) {
    ui::Button* b = Button(parent, name, anchor, pos, size, phrase, std::move(fn));
    b->label = engine::Ref<ui::Text>(Label(b->gameObject(), "Label", {0.5f, 0.5f}, {0, 0}, {size.x - 8, size.y - 4},
                                           phrase, BarTextSize(fontSize), engine::Color(0.12f, 0.12f, 0.15f, 1)));
    if (!phrase.empty()) Translated(b, phrase);
    b->UpdateUI();
    return b;
}

}  // namespace LobbyUi
