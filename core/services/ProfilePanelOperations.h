#pragma once
// The profile card that a table opens on a seat click, as the table sees it. This base does
// nothing: a table scene opened on its own carries it as a stand-in, and the profile screens
// derive from it with the real card, which an app installs for its table scenes (SceneCard).
#include <functional>
#include <string>

#include "platform/engine/Component.h"

class ProfilePanelOperations : public engine::Cloneable<ProfilePanelOperations> {
public:
    // The player's own profile.
    virtual void OpenPanelForMe() {}
    // A table member's profile; PlayerPosition is a screen index 0..3, or negative for a watcher
    // (no mute buttons). An empty id (a bot seat) opens nothing.
    virtual void OpenPanelGame(int /*PlayerPosition*/, const std::string& /*name*/, const std::string& /*id*/,
                               int /*level*/) {}
    // A friend's profile, opened from the friends list.
    virtual void OpenPanelFriends(const std::string& /*name*/, const std::string& /*id*/) {}
    // Closes the card and switches its content off shortly after.
    virtual void ClosePanel() {}
    // Closes the card at once, leaving its content on.
    virtual void ShutPanel() {}

    // Per app: builds a table scene's card under the scene's root; unset, scenes get the stand-in.
    using Maker = std::function<ProfilePanelOperations*(engine::GameObject* root)>;
    static Maker& SceneCard();
    // The card of a table scene: the app's maker's, else the stand-in.
    static ProfilePanelOperations* CreateFor(engine::GameObject* root);
};
