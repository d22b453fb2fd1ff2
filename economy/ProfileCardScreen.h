#pragma once
// Builds the profile card: picture with its rank badge, name, level, medals, biography, the clan
// block, the action buttons, the dialogs and the clan-detail slot; the card's content starts
// hidden.
#include "platform/engine/GameObject.h"

namespace economy {
class ProfilePanelOperations;
}

struct ProfileCardScreen {
    // The card under `parent` (a root when null).
    static economy::ProfilePanelOperations* Build(engine::GameObject* parent);
};
