#pragma once
// The scene "MultiPlayerHokm": the online Hokm table built by code from the Hokm table panels
// (HokmTablePanels.h) and the online room panels (modes/session/panels/RoomPanels.h): beside the
// single-player table's parts it holds the snapshot queue, the turn timer, the room session, the
// table chat and the seat click targets.
#include "modes/hokm/scenes/HokmTablePanels.h"
#include "platform/engine/Component.h"

namespace Hokm {

class MultiplayerGame;

inline constexpr const char* MultiPlayerSceneName = "MultiPlayerHokm";

// What the builder made, kept on the scene's root.
class MultiPlayerSceneParts : public TableScene::ScenePartsOf<MultiPlayerSceneParts, MultiplayerGame>,
                              public TableScene::RoomParts,
                              public table::TableParts {};

// Builds the scene's objects into the current app.
void BuildMultiPlayerScene(engine::App& app);
// Adds the scene to the app's build.
void RegisterMultiPlayerScene(engine::App& app);

}  // namespace Hokm
