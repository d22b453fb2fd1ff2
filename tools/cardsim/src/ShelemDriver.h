#pragma once
// The Shelem game of the simulator: the "SinglePlayerShelem" scene with the local seat played the
// way its turn timer would play it on a time-out, except that it bids with the bidding bot like
// the other seats: the bot's bid, the bot's discards (clicked on the cards, then the discard
// button), Normal mode with the best suit (clicked on the mode panel), the card-play bot's card.
#include <memory>

#include "platform/engine/Component.h"
#include "platform/engine/Object.h"
#include "tools/cardsim/src/GameDriver.h"

namespace Shelem {
class SinglePlayerSceneParts;
}

namespace cardsim {

// Acts for the bottom seat whenever the table waits for it.
class ShelemLocalSeat : public engine::Component {
public:
    engine::Ref<Shelem::SinglePlayerSceneParts> parts;
    // Actions that did not move the table on (a stand-in that misreads the table).
    int failures = 0;
    void Update() override;

private:
    void Discard();
};

std::unique_ptr<GameDriver> MakeShelemDriver();

}  // namespace cardsim
