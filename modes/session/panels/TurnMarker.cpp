/*
 * Derives the seat to ring from the table's current player and game state once per LateUpdate, and
 * touches the ring objects only when that seat differs from the last one shown.
 */
#include "modes/session/panels/TurnMarker.h"

#include "core/seats/CardPlayer.h"
#include "core/table/AbstractGame.h"
#include "platform/engine/GameObject.h"

namespace TableScene {

namespace {

bool SomeoneActs(GameState s) {
    switch (s) {
        case GameState::TurnSelectingBid:
        case GameState::TurnPlacingBid:
        case GameState::WaitForLeader:
        case GameState::SelectGameMode:
        case GameState::SelectHokm:
        case GameState::TurnSelectingCard:
        case GameState::TurnConfirmedSelectedCard: return true;
        default: return false;
    }
}

}  // namespace

void TurnMarker::LateUpdate() {
    int on = -1;
    if (const AbstractGame* g = game.get(); g && g->currentTurnPlayer && SomeoneActs(g->gameState))
        on = g->currentTurnPlayer->index;
    if (on == shown_) return;
    shown_ = on;
    // With on at -1 no index matches, so the existing rings are all hidden.
    for (int i = 0; i < 4; ++i)
        if (engine::GameObject* ring = rings[i].get()) ring->SetActive(i == on);
}

}  // namespace TableScene
