#pragma once
// Carries a finished round's points to the two team score boxes and counts them up there.
#include <array>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Object.h"
#include "platform/engine/Random.h"
#include "platform/engine/Routine.h"

namespace engine {
class GameObject;
}
namespace ui {
class Text;
}

class ScoreEffect : public engine::Cloneable<ScoreEffect> {
public:
    float AnimationTime = 1;
    // 0 and 2 carry the local team's points, 1 and 3 the other team's.
    std::array<engine::Ref<engine::GameObject>, 4> MovingScore{};
    std::array<engine::Vec3, 4> ScoreInitialPosition{};
    // By team: 0 seats 0 and 2, 1 seats 1 and 3. The texts hold the game totals.
    std::array<engine::Ref<engine::GameObject>, 2> ScoreBox{};
    std::array<engine::Ref<ui::Text>, 2> ScoreText{};
    float CountSpeed = 0.02f;
    float ShakeIntensity = 0.7f;

    void AnimateScores(int my_player_id, int my_score, int their_score);

    // The count step of one team, run by AnimateScores after the flight.
    engine::Routine CountScore(int team, int change);

private:
    void Fly(int moving, int team);
    engine::Routine HideMovingLater();
    // Its own draws, so a sound choice never shifts the game's random draws.
    engine::Random soundRandom_{0x5C0AE};
};
