#pragma once
// Builds the tier board on a lobby canvas, hidden: title with the tier and the countdown, the
// tier list, the pinned own row, the list of rows, the prize panel and the top three.
#include <functional>
#include <string>

#include "platform/engine/GameObject.h"

class LeaderBoardManager;

namespace TierBoardPanels {

struct Options {
    // The lobby's room list, hidden while the board shows.
    engine::GameObject* roomListPanel = nullptr;
    // Opens a player's profile card (name, id, level).
    std::function<void(const std::string&, const std::string&, int)> openProfile;
};

// The board's object is the panel: showing it opens the board, hiding it closes it.
LeaderBoardManager* Build(engine::GameObject* canvas, const Options& options = {});

}  // namespace TierBoardPanels
