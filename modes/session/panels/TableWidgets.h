#pragma once
// The small builders every table scene builds its panels with, and the style a game gives them.
#include <string>
#include <utility>

#include "platform/engine/GameObject.h"
#include "platform/engine/Math.h"
#include "platform/ui/UI.h"
#include "platform/ui/layout/RectBuilder.h"

namespace TableScene {

// How a game's panels look.
struct PanelStyle {
    engine::Color fill;                  // panel background
    engine::Color ink;                   // text on panels
    engine::Color title = ink;           // panel titles
    const char* sprite = "Panel";        // empty: a flat colour
    bool catchesClicks = true;           // false: clicks go through to what lies below
};

// A rect-transformed object under `parent`.
inline engine::GameObject* Rect(const std::string& name, engine::GameObject* parent, engine::Vec2 anchor,
                                engine::Vec2 pos, engine::Vec2 size) {
    return ui::CreateRect(name, parent, anchor, pos, size);
}

// A text on a rect of its own.
inline ui::Text* Label(engine::GameObject* parent, const std::string& name, engine::Vec2 anchor, engine::Vec2 pos,
                       engine::Vec2 size, const std::string& text, float fontSize,
                       engine::Color color = engine::Color::white(), bool bold = false) {
    return ui::AddText(Rect(name, parent, anchor, pos, size), text, fontSize, color, bold);
}

template <class Fn>
ui::Button* Button(engine::GameObject* parent, const std::string& name, engine::Vec2 anchor, engine::Vec2 pos,
                   engine::Vec2 size, const std::string& text, Fn onClick) {
    auto* b = Rect(name, parent, anchor, pos, size)->AddComponent<ui::Button>();
    b->buttonText = text;
    b->onClick.Add(std::move(onClick));
    return b;
}

// The ink of a suit's sign (Spades, Diamonds, Clubs, Hearts): the red suits red.
inline engine::Color SuitInk(int suit, engine::Color black) {
    return suit == 1 || suit == 3 ? engine::Color(0.85f, 0.12f, 0.12f, 1) : black;
}

// A suit button's sign in the suit's ink, on a label of its own.
inline ui::Text* SuitLabel(ui::Button* button, int suit, engine::Color black, float fontSize) {
    const engine::Vec2 size = button->gameObject()->GetComponent<ui::RectTransform>()->sizeDelta;
    button->label = Label(button->gameObject(), "Label", {0.5f, 0.5f}, {0, 0}, size, button->buttonText, fontSize,
                          SuitInk(suit, black), true);
    return button->label.get();
}

// The style's background on `go`.
ui::Image* Fill(engine::GameObject* go, const PanelStyle& style);
// A rect with the style's background.
engine::GameObject* Panel(engine::GameObject* parent, const std::string& name, engine::Vec2 anchor, engine::Vec2 pos,
                          engine::Vec2 size, const PanelStyle& style);
// A world-space point under `parent`.
engine::Transform* Anchor(engine::GameObject* parent, const std::string& name, engine::Vec2 at);

// A table scene's root with the parts component it keeps, the card sorting layers set.
template <class Parts>
Parts* CreateSceneRoot(const char* name) {
    ui::SortingLayers::Set({"Default", "Card", "LastCardTrick"});
    return engine::GameObject::Create(name)->AddComponent<Parts>();
}

// The table object under the root, inactive until the scene has set its references.
template <class Table>
Table* CreateTable(engine::GameObject* root) {
    engine::GameObject* go = engine::GameObject::Create("Table", root);
    go->SetActive(false);
    return go->AddComponent<Table>();
}

// The animator comes to life first: the table's creation step seats its cards on it.
inline void StartTable(engine::GameObject* animatorObject, engine::Component* table) {
    animatorObject->SetActive(true);
    table->gameObject()->SetActive(true);
}

}  // namespace TableScene
