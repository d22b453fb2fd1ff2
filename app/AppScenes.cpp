#include "app/AppScenes.h"

#include "app/GameChooser.h"
#include "modes/hokm/SinglePlayerHokmScene.h"
#include "modes/shelem/scenes/SinglePlayerShelemScene.h"
#include "platform/engine/App.h"

namespace app {

void RegisterScenes(engine::App& app) {
    app.RegisterScene(GameChooser::SceneName, [](engine::App& a) { GameChooser::Build(a); });
    Shelem::RegisterSinglePlayerScene(app);
    Hokm::RegisterSinglePlayerScene(app);
}

}  // namespace app
