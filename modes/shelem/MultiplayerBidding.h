#pragma once
// The bidding panel of the online Shelem table: the local player's bid or pass goes to every
// member as the call "OnBidReceived" (through the server) instead of straight to the table, and
// the local turn timer stops.
#include <cstdint>

#include "modes/shelem/Bidding.h"
#include "platform/engine/Object.h"

class TimeManager;

class MultiplayerBidding : public Bidding {
public:
    engine::Ref<TimeManager> MyTimeManager;

    void OnBid(std::uint8_t value) override;
    void OnBidSelected() override;

private:
    // Stops the local turn and sends the bid when the local player is on turn to bid.
    void Send(std::uint8_t value);
};
