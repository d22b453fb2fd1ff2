#pragma once
// The Hokm game of the simulator: the "SinglePlayerHokm" scene with the local seat played the way
// the other seats are: as hakem it clicks the best suit of its five cards on the trump panel, on
// its turn it plays the card-play bot's card.
#include <memory>

#include "core/cards/CardEnums.h"
#include "platform/engine/Component.h"
#include "platform/engine/Object.h"
#include "tools/cardsim/src/GameDriver.h"

namespace Hokm {
class Game;
}

namespace cardsim {

// Acts for the bottom seat whenever the table waits for it, and counts the hands.
class HokmLocalSeat : public engine::Component {
public:
    engine::Ref<Hokm::Game> game;
    GameResult* result = nullptr;
    // Actions that did not move the table on (a stand-in that misreads the table).
    int failures = 0;
    void Update() override;

private:
    void ChooseTrump();
    GameState last_ = GameState::Idle;
};

std::unique_ptr<GameDriver> MakeHokmDriver();

}  // namespace cardsim
