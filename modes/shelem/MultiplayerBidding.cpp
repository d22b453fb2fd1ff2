/*
 * Replaces the direct hand-over to the table with a networked call: each override checks the room,
 * closes the controls, stops the timer, shows the bid at once on screen seat 0, and calls Send
 * only while it is the local player's turn to bid.
 */
#include "modes/shelem/MultiplayerBidding.h"

#include "core/online/TimeManager.h"
#include "core/seats/CardPlayer.h"
#include "modes/shelem/ShelemGame.h"
#include "platform/net/RpcTarget.h"
#include "platform/net/Value.h"

void MultiplayerBidding::OnBid(std::uint8_t value) {
    Shelem::Game* table = game.get();
    if (!table || !table->InRoom()) return;
    if (RefusedAsTooLow(value)) return;
    DeActivateElements();
    if (MyTimeManager) MyTimeManager->CancelTiming();
    table->AFK = false;
    BidAnimation(0, value);
    if (LocalTurnToBid()) Send(value);
}

void MultiplayerBidding::OnBidSelected() {
    Shelem::Game* table = game.get();
    if (!table || !table->InRoom()) return;
    DeActivateElements();
    table->AFK = false;
    if (MyTimeManager) MyTimeManager->CancelTiming();
    table->CanDoAction = false;
    BidAnimation(0, Value);
    if (LocalTurnToBid()) Send(Value);
}

void MultiplayerBidding::Send(std::uint8_t value) {
    // Both callers have already checked the table, so it is not tested again here.
    Shelem::Game* table = game.get();
    table->SendRpc("OnBidReceived", net::RpcTarget::AllViaServer,
                   {net::Value(value), net::Value(static_cast<std::uint8_t>(table->LocalPlayer()->PlayerId)),
                    net::Value(true)});
}
