#pragma once
// The scene "SinglePlayerHokm": the Hokm table against three bots, built by code from the Hokm
// table panels (HokmTablePanels.h) with a settings panel of its own.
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
