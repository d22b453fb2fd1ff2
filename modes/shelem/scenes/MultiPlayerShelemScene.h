#pragma once
// The scene "MultiPlayerShelem": the online Shelem table built by code. Beside what the
// single-player table has (widgets, card animator and anchors, data manager, the two bots and
// their wiring) it holds the snapshot queue, the turn timer with its bars and pause overlay, the
// room session with the seat indicators and the watcher list, the table chat, the online bidding
// panel, the give-up marks, the table-lock buttons and the seat click targets.
#include <array>

#include "platform/engine/Component.h"
#include "platform/engine/Object.h"

class CardAnimator;
class MessageManager;
class MultiplayerBidding;
class Netcode;
class RuleBasedReader;
class ShelemDataManager;
class ShelemRuleBasedPlayer;
class StateManager;
class TimeManager;
namespace engine {
class App;
class GameObject;
}  // namespace engine
namespace ui {
class Button;
class ModalWindow;
class NotificationDialog;
}  // namespace ui

namespace Shelem {

class MultiplayerGame;

inline constexpr const char* MultiPlayerSceneName = "MultiPlayerShelem";

// What the builder made, kept on the scene's root so tests and tools can reach the parts.
class MultiPlayerSceneParts : public engine::Component {
public:
    engine::Ref<MultiplayerGame> game;
    engine::Ref<MultiplayerBidding> bidding;
    engine::Ref<CardAnimator> animator;
    engine::Ref<ShelemDataManager> data;
    engine::Ref<RuleBasedReader> reader;
    engine::Ref<ShelemRuleBasedPlayer> bot;
    engine::Ref<StateManager> states;
    engine::Ref<TimeManager> timer;
    engine::Ref<Netcode> session;
    engine::Ref<MessageManager> chat;
    engine::Ref<ui::Button> discardButton, giveUpButton, lockButton, unlockButton;
    // Normal mode with a suit (Spades, Diamonds, Clubs, Hearts), then Saras, Naras, AceNaras.
    std::array<engine::Ref<ui::Button>, 4> suitButtons{};
    engine::Ref<ui::Button> sarasButton, narasButton, aceNarasButton;
    engine::Ref<ui::Button> confirmBidButton, passBidButton;
    std::array<engine::Ref<ui::Button>, 4> seatButtons{};  // by screen index
    engine::Ref<ui::NotificationDialog> messageDialog, errorDialog;
    engine::Ref<ui::ModalWindow> scoreWindow;
    engine::Ref<engine::GameObject> waitingForHost;

    // The parts of the scene in play; null when it is not loaded.
    static MultiPlayerSceneParts* Find();
};

// Builds the scene's objects into the current app.
void BuildMultiPlayerScene(engine::App& app);
// Adds the scene to the app's build.
void RegisterMultiPlayerScene(engine::App& app);

}  // namespace Shelem
