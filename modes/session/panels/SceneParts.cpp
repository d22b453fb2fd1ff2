/*
 * Copies references from a built table and its room panels into the parts kept on the scene root.
 */
#include "modes/session/panels/SceneParts.h"

#include "core/online/StateManager.h"
#include "core/table/AbstractGame.h"
#include "modes/session/panels/RoomPanels.h"
#include "platform/ui/UI.h"

namespace TableScene {

// Takes the references as they stand, so call it once the table's dialogs are set.
void DialogParts::KeepDialogs(const AbstractGame& game) {
    messageDialog = game.MessageDialog;
    errorDialog = game.ErrorDialog;
    scoreWindow = game.ScoreWindow;
}

// Leaves seatButtons untouched.
void RoomParts::KeepRoom(StateManager* s, TimeManager* t, Netcode* n, const RoomPanels& room) {
    states = s;
    timer = t;
    session = n;
    chat = room.chat;
    giveUpButton = room.giveUpButton;
    lockButton = room.lockButton;
    unlockButton = room.unlockButton;
    waitingForHost = room.waitingForHost;
}

}  // namespace TableScene
