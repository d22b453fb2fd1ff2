#pragma once
// Shows whose turn it is: the ring of the seat on turn (by screen index) is shown while that seat
// bids, takes the widow, chooses the trump or plays a card, and no ring otherwise.
#include <array>

#include "platform/engine/Component.h"
#include "platform/engine/Object.h"

class AbstractGame;
namespace engine {
class GameObject;
}

namespace TableScene {

class TurnMarker : public engine::Component {
public:
    engine::Ref<AbstractGame> game;
    std::array<engine::Ref<engine::GameObject>, 4> rings{};  // by screen index

    void LateUpdate() override;
    // The screen index that is ringed now, -1 for none.
    int Ringed() const { return shown_; }

private:
    int shown_ = -1;
};

}  // namespace TableScene
