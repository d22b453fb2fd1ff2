#pragma once
// The scene "MultiPlayerHokm": the online Hokm table built by code. Beside what the single-player
// table has (widgets, Hokm card animator and anchors, data manager, the bot and its wiring) it
// holds the snapshot queue, the turn timer with its bars and pause overlay, the room session with
// the seat indicators and the watcher list, the table chat, the give-up marks, the table-lock
// buttons and the seat click targets.
#include <array>

#include "platform/engine/Component.h"
#include "platform/engine/Object.h"

class HokmCardAnimator;
class HokmDataManager;
class HokmRuleBasedPlayer;
class MessageManager;
class Netcode;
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

namespace Hokm {

class MultiplayerGame;

inline constexpr const char* MultiPlayerSceneName = "MultiPlayerHokm";

// What the builder made, kept on the scene's root so tests and tools can reach the parts.
class MultiPlayerSceneParts : public engine::Component {
public:
    engine::Ref<MultiplayerGame> game;
    engine::Ref<HokmCardAnimator> animator;
    engine::Ref<HokmDataManager> data;
    engine::Ref<HokmRuleBasedPlayer> bot;
    engine::Ref<StateManager> states;
    engine::Ref<TimeManager> timer;
    engine::Ref<Netcode> session;
    engine::Ref<MessageManager> chat;
    std::array<engine::Ref<ui::Button>, 4> suitButtons{};  // Spades, Diamonds, Clubs, Hearts
    engine::Ref<ui::Button> giveUpButton, lockButton, unlockButton;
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

}  // namespace Hokm
