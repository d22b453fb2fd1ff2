#pragma once
// The scene "MultiPlayerShelem": the online Shelem table built by code from the Shelem table
// panels (ShelemTablePanels.h) and the online room panels (modes/session/panels/RoomPanels.h):
// beside the single-player table's parts it holds the snapshot queue, the turn timer, the room
// session, the table chat, the online bidding panel and the seat click targets.
#include "modes/shelem/scenes/ShelemTablePanels.h"
#include "platform/engine/Component.h"

class MultiplayerBidding;

namespace Shelem {

class MultiplayerGame;

inline constexpr const char* MultiPlayerSceneName = "MultiPlayerShelem";

// What the builder made, kept on the scene's root: the online bidding panel beside the rest.
class MultiPlayerSceneParts : public TableScene::ScenePartsOf<MultiPlayerSceneParts, MultiplayerGame>,
                              public TableScene::RoomParts,
                              public table::TableParts {
public:
    engine::Ref<MultiplayerBidding> bidding;
};

// Builds the scene's objects into the current app.
void BuildMultiPlayerScene(engine::App& app);
// Adds the scene to the app's build.
void RegisterMultiPlayerScene(engine::App& app);

}  // namespace Shelem
