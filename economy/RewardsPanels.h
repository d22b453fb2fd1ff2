#pragma once
// Builds the post-game rewards screen on a lobby canvas: the XP bar at the top, the rewards panel
// with its collect button, the trophy notice, the level-up and rank-up notices, and the world
// objects the trophies and stars fly from and to.
#include "platform/engine/GameObject.h"

class TrophyManager;

namespace RewardsPanels {

TrophyManager* Build(engine::GameObject* canvas);

}  // namespace RewardsPanels
