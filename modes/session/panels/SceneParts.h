#pragma once
// What a table scene keeps on its root for tests and tools, in the groups the scenes share.
#include <array>

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Object.h"

class AbstractGame;
class MessageManager;
class Netcode;
class StateManager;
class TimeManager;
namespace engine {
class GameObject;
}
namespace ui {
class Button;
class ModalWindow;
class NotificationDialog;
}  // namespace ui

namespace TableScene {

struct RoomPanels;

// The root component of a table scene: its table, found again by the scene's tests and tools.
template <class Parts, class Table>
class ScenePartsOf : public engine::Component {
public:
    engine::Ref<Table> game;
    // The parts of the scene in play; null when it is not loaded.
    static Parts* Find() { return engine::GameObject::FindObjectOfType<Parts>(); }
};

struct DialogParts {
    engine::Ref<ui::NotificationDialog> messageDialog, errorDialog;
    engine::Ref<ui::ModalWindow> scoreWindow;
    // Keeps the table's dialogs and score window.
    void KeepDialogs(const AbstractGame& game);
};

// Normal mode with a suit (Spades, Diamonds, Clubs, Hearts), then Saras, Naras, AceNaras.
struct ModeParts {
    std::array<engine::Ref<ui::Button>, 4> suitButtons{};
    engine::Ref<ui::Button> sarasButton, narasButton, aceNarasButton;
};

// The online table's queue, timer, session and room panels.
struct RoomParts {
    engine::Ref<StateManager> states;
    engine::Ref<TimeManager> timer;
    engine::Ref<Netcode> session;
    engine::Ref<MessageManager> chat;
    engine::Ref<ui::Button> giveUpButton, lockButton, unlockButton;
    std::array<engine::Ref<ui::Button>, 4> seatButtons{};  // by screen index
    engine::Ref<engine::GameObject> waitingForHost;
    void KeepRoom(StateManager* states, TimeManager* timer, Netcode* session, const RoomPanels& room);
};

}  // namespace TableScene
