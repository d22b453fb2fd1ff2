#pragma once
// The scene "SinglePlayerHokm": the Hokm table against three bots with its data manager, card
// animator, bot, widgets and the event wiring between them.
#include <string>

#include "platform/ui/UI.h"

class HokmCardAnimator;
class HokmDataManager;
class HokmRuleBasedPlayer;
namespace engine {
class App;
}

namespace Hokm {

class Game;

inline constexpr const char* SinglePlayerSceneName = "SinglePlayerHokm";

// The parts of the table both Hokm scenes build alike, and the widget helpers they build with.
namespace table {

engine::GameObject* Rect(const std::string& name, engine::GameObject* parent, engine::Vec2 anchor, engine::Vec2 pos,
                         engine::Vec2 size);
ui::Text* Label(engine::GameObject* go, const std::string& text, float size, engine::Color color, bool bold = false);
// A flat colour that lets clicks through.
ui::Image* Panel(engine::GameObject* go, engine::Color color);
engine::Transform* Anchor(engine::GameObject* parent, const std::string& name, engine::Vec2 p);

// What BuildTableBase made under the scene's root.
struct TableBase {
    HokmDataManager* data = nullptr;
    engine::GameObject* animGo = nullptr;  // the animator's object, left inactive
    HokmCardAnimator* animator = nullptr;
    HokmRuleBasedPlayer* bot = nullptr;
    engine::GameObject* canvas = nullptr;
};
// The camera, background, data manager, card template, animator with its anchors, the bot, and
// the canvas with the dim.
TableBase BuildTableBase(engine::GameObject* root);

}  // namespace table

// Builds the scene's objects in the current app and returns its table (already active).
Game* BuildSinglePlayerScene(engine::App& app);
// Registers "SinglePlayerHokm" with the app.
void RegisterSinglePlayerScene(engine::App& app);

}  // namespace Hokm
