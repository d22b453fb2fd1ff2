/*
 * Rechecks the player's level on each enable; without a gateway the button stays hidden.
 */
#include "economy/LowCoin.h"

#include "backend/PlayFabGateway.h"
#include "platform/engine/GameObject.h"

void LowCoin::OnEnable() {
    PlayFabGateway* g = PlayFabGateway::Get();
    if (BuyButton) BuyButton->SetActive(g && g->GetMaxLevel() > 1);
}
