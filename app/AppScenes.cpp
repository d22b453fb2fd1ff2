/*
 * Fills the app's list of scenes and marks which game is running. Registration order matters,
 * since a launch without a scene name takes the first entry.
 */
#include "app/AppScenes.h"

#include "core/util/Utils.h"
#include "lobby/LobbyScene.h"
#include "lobby/StartScene.h"
#include "modes/hokm/scenes/MultiPlayerHokmScene.h"
#include "modes/hokm/scenes/SinglePlayerHokmScene.h"
#include "modes/shelem/scenes/MultiPlayerShelemScene.h"
#include "modes/shelem/scenes/SinglePlayerShelemScene.h"
#include "platform/engine/App.h"

namespace app {

void RegisterScenes(engine::App& app) {
    StartScene::Register(app);
    LobbyScene::Register(app);
    Shelem::RegisterSinglePlayerScene(app);
    Hokm::RegisterSinglePlayerScene(app);
    Shelem::RegisterMultiPlayerScene(app);
    Hokm::RegisterMultiPlayerScene(app);
}

void SelectGameFor(engine::App& app, const std::string& scene) {
    const bool hokm = scene.find("Hokm") != std::string::npos;
    const bool shelem = scene.find("Shelem") != std::string::npos;
    // A name with neither game in it, such as StartScene or Lobby, leaves the version untouched.
    if (!hokm && !shelem) return;
    engine::App::Scope scope(app);
    // Built anew from the device's version each time, so changing games replaces the prefix
    // instead of adding a second one.
    Utils::AppVersion() = std::string(hokm ? "Hokm" : "Shelem") + app.device().appVersion;
}

}  // namespace app
