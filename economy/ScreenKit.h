#pragma once
// What the economy screens build their panels with: the table panels' builders in the lobby's
// look, texts from the translation asset that follow a language change, and the dim layer and
// framed box of a pop-up.
#include <functional>
#include <string>

#include "modes/session/panels/TableWidgets.h"

class Localization;

namespace ScreenKit {

using TableScene::Label;
using TableScene::Rect;

// The lobby's panels: dark blue with light ink.
const TableScene::PanelStyle& Style();
// A lighter box on a panel (tiles, rows).
const TableScene::PanelStyle& BoxStyle();
// A translucent layer over the whole parent that catches the clicks below a pop-up.
engine::GameObject* Dim(engine::GameObject* parent, const std::string& name);
// A text of the translation asset under `name` (the name itself when the asset has none), kept
// translated.
ui::Text* Words(engine::GameObject* parent, const std::string& objectName, engine::Vec2 anchor, engine::Vec2 pos,
                engine::Vec2 size, const std::string& name, float fontSize, bool bold = false);
// A button whose text is the translation of `name`.
ui::Button* WordButton(engine::GameObject* parent, const std::string& objectName, engine::Vec2 anchor, engine::Vec2 pos,
                       engine::Vec2 size, const std::string& name, std::function<void()> onClick);
// An image of a sprite.
ui::Image* Picture(engine::GameObject* parent, const std::string& name, engine::Vec2 anchor, engine::Vec2 pos,
                   engine::Vec2 size, const std::string& sprite = {});
// A notice dialog (title, description, OK) inactive under `parent`.
ui::NotificationDialog* Notice(engine::GameObject* parent, const std::string& name);
// The translation of `name`, or the name when the asset has none.
std::string Say(const std::string& name);

}  // namespace ScreenKit
