#pragma once
// The small widget builders the social panels are made of, in one look: dark panels, light ink.
#include <functional>
#include <string>

#include "platform/engine/GameObject.h"
#include "platform/engine/Math.h"

class LocalizationKey;
namespace ui {
class Animator;
class Button;
class Image;
class InputField;
class ScrollList;
class Text;
}  // namespace ui

class PanelBuilder {
public:
    static constexpr engine::Color Fill{0.11f, 0.13f, 0.19f, 0.97f};
    static constexpr engine::Color RowFill{0.17f, 0.2f, 0.28f, 1};
    static constexpr engine::Color Ink{0.95f, 0.95f, 0.97f, 1};
    static constexpr engine::Color Dim{0.65f, 0.68f, 0.75f, 1};
    static constexpr engine::Color Accent{0.95f, 0.7f, 0.2f, 1};

    static engine::GameObject* Rect(const std::string& name, engine::GameObject* parent, engine::Vec2 anchor,
                                    engine::Vec2 pos, engine::Vec2 size);
    // A rect filled with a flat colour.
    static engine::GameObject* Panel(const std::string& name, engine::GameObject* parent, engine::Vec2 anchor,
                                     engine::Vec2 pos, engine::Vec2 size, engine::Color fill = Fill);
    static ui::Text* Label(const std::string& name, engine::GameObject* parent, engine::Vec2 anchor, engine::Vec2 pos,
                           engine::Vec2 size, const std::string& text, float fontSize, engine::Color ink = Ink,
                           bool bold = false);
    // A label whose text is the translation of the phrase (kept up on a language change).
    static ui::Text* Phrase(const std::string& name, engine::GameObject* parent, engine::Vec2 anchor, engine::Vec2 pos,
                            engine::Vec2 size, const std::string& phrase, float fontSize, engine::Color ink = Ink,
                            bool bold = false);
    static ui::Button* Button(const std::string& name, engine::GameObject* parent, engine::Vec2 anchor,
                              engine::Vec2 pos, engine::Vec2 size, const std::string& phrase,
                              std::function<void()> onClick);
    static ui::Image* Picture(const std::string& name, engine::GameObject* parent, engine::Vec2 anchor,
                              engine::Vec2 pos, engine::Vec2 size, const std::string& sprite,
                              engine::Color tint = engine::Color::white());
    static ui::InputField* Input(const std::string& name, engine::GameObject* parent, engine::Vec2 anchor,
                                 engine::Vec2 pos, engine::Vec2 size, const std::string& placeholder);
    // A scrolling list of rows rowHeight tall filling the rect; its rows go under its own object.
    static ui::ScrollList* List(const std::string& name, engine::GameObject* parent, engine::Vec2 anchor,
                                engine::Vec2 pos, engine::Vec2 size, float rowHeight, float spacing = 4);
    // A round badge with a count.
    static ui::Text* Badge(const std::string& name, engine::GameObject* parent, engine::Vec2 anchor, engine::Vec2 pos);
    // An animator taking "Open" and "Close" that shows the body while open (hidden at first).
    static ui::Animator* OpenClose(engine::GameObject* holder, engine::GameObject* body);
};
