#pragma once
// The scene "SinglePlayerHokm": the Hokm table against three bots with its data manager, card
// animator, bot, widgets and the event wiring between them.
namespace engine {
class App;
}

namespace Hokm {

class Game;

inline constexpr const char* SinglePlayerSceneName = "SinglePlayerHokm";

// Builds the scene's objects in the current app and returns its table (already active).
Game* BuildSinglePlayerScene(engine::App& app);
// Registers "SinglePlayerHokm" with the app.
void RegisterSinglePlayerScene(engine::App& app);

}  // namespace Hokm
