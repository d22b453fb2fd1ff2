#pragma once
// Builds the wallet's panels on a lobby canvas: the coin counter with its change text, the
// welcome dialog, the daily-reward calendar, the inventory dialogs (award, coin pack,
// administrator message, VIP celebration), the referral entry and the not-enough-coins panel.
#include <functional>

#include "platform/engine/GameObject.h"
#include "platform/engine/Math.h"

class CoinManager;
class DailyRewards;
class ItemManager;
class LowCoin;
class ReferralScript;
namespace ui {
class NotificationDialog;
}

namespace WalletPanels {

struct Options {
    // Where the coin counter goes (the canvas when null).
    engine::GameObject* counterParent = nullptr;
    engine::Vec2 counterAnchor{1, 1};
    engine::Vec2 counterPos{-130, -40};
    // The low-coin panel's buy button (opens the store); none: the button only closes the panel.
    std::function<void()> OpenStore;
};

struct WalletView {
    CoinManager* coins = nullptr;
    DailyRewards* daily = nullptr;
    engine::GameObject* dailyPanel = nullptr;  // hidden; the lobby opens it
    ItemManager* items = nullptr;
    ReferralScript* referral = nullptr;
    engine::GameObject* referralPrize = nullptr;
    ui::NotificationDialog* errorDialog = nullptr;
    LowCoin* lowCoin = nullptr;  // on its hidden panel
};

WalletView Build(engine::GameObject* canvas, const Options& options = {});

}  // namespace WalletPanels
