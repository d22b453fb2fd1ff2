#include "app/AppScenes.h"

#include "app/GameChooser.h"
#include "core/util/Utils.h"
#include "modes/hokm/scenes/SinglePlayerHokmScene.h"
#include "modes/shelem/scenes/SinglePlayerShelemScene.h"
#include "platform/engine/App.h"

namespace app {

void RegisterScenes(engine::App& app) {
    app.RegisterScene(GameChooser::SceneName, [](engine::App& a) { GameChooser::Build(a); });
    // Until this build has a lobby, a table that leaves for the lobby comes back to the game choice.
    app.RegisterScene("Lobby", [](engine::App& a) { GameChooser::Build(a); });
    Shelem::RegisterSinglePlayerScene(app);
    Hokm::RegisterSinglePlayerScene(app);
}

void SelectGameFor(engine::App& app, const std::string& scene) {
    const bool hokm = scene.find("Hokm") != std::string::npos;
    const bool shelem = scene.find("Shelem") != std::string::npos;
    if (!hokm && !shelem) return;
    engine::App::Scope scope(app);
    Utils::AppVersion() = std::string(hokm ? "Hokm" : "Shelem") + app.device().appVersion;
}

}  // namespace app
