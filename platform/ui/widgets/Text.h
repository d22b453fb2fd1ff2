#pragma once
// A text label. rightToLeft marks text laid out right to left (Persian); the renderer shapes it.
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

namespace ui {

enum class TextAlignment { TopLeft, Top, TopRight, Left, Center, Right, BottomLeft, Bottom, BottomRight };

class Text : public engine::Cloneable<Text> {
public:
    Text() = default;
    explicit Text(std::string t) : text(std::move(t)) {}

    std::string text;
    float fontSize = 24;
    engine::Color color = engine::Color::black();
    TextAlignment alignment = TextAlignment::Center;
    bool rightToLeft = false;
    bool bold = false;
    bool raycastTarget = false;
    std::string font;  // empty: the default font

    // Sets the text; with autoDirection the right-to-left flag follows the text's script.
    void SetText(std::string t, bool autoDirection = false);
};

}  // namespace ui
