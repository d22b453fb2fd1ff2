#pragma once
// The scene "SinglePlayerShelem": the single-player Shelem table built by code from the Shelem
// table panels (ShelemTablePanels.h), with a settings panel of its own.
#include "modes/shelem/scenes/ShelemTablePanels.h"
#include "platform/engine/Component.h"

class Bidding;

namespace Shelem {

class Game;

inline constexpr const char* SinglePlayerSceneName = "SinglePlayerShelem";

// What the builder made, kept on the scene's root: the bid stepper, the last-trick and OK
// buttons beside the rest.
class SinglePlayerSceneParts : public TableScene::ScenePartsOf<SinglePlayerSceneParts, Game>, public table::TableParts {
public:
    engine::Ref<Bidding> bidding;
    engine::Ref<ui::Button> higherButton, lowerButton;
    engine::Ref<ui::Button> lastTrickButton, okButton;
};

// Builds the scene's objects into the current app.
void BuildSinglePlayerScene(engine::App& app);
// Adds the scene to the app's build.
void RegisterSinglePlayerScene(engine::App& app);

}  // namespace Shelem
