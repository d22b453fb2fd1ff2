#pragma once
// Builds the social panels into a lobby: the clan chat, the private chat, the quick-line editor,
// the friends panel and the dialogs they share. Each builder makes its panel, its row templates
// and its wiring under the parent; Build makes them all.
#include "platform/engine/GameObject.h"

class ChatManager;
class ClanDetail;
class ClanOperations;
class ClanProfile;
class FriendPanelOperations;
class Localization;
class MessagePanel;
class PrivateChatPanel;
class QuickMessages;
namespace ui {
class Button;
class NotificationDialog;
class Text;
}  // namespace ui

struct SocialDialogs {
    ui::NotificationDialog* error = nullptr;    // the object "ErrorDialog"
    ui::NotificationDialog* message = nullptr;  // the object "MessageDialog"
    MessagePanel* disclaimer = nullptr;
};

struct SocialPanels {
    SocialDialogs dialogs;
    ChatManager* chat = nullptr;
    ui::Button* chatButton = nullptr;  // opens the clan chat, with its unread badge
    PrivateChatPanel* privateChat = nullptr;
    QuickMessages* quickMessages = nullptr;
    FriendPanelOperations* friends = nullptr;
    ui::Button* friendsButton = nullptr;  // opens the friends panel, with its badge
    ClanOperations* clan = nullptr;
    ClanProfile* memberCard = nullptr;
    ClanDetail* clanDetail = nullptr;
};

struct SocialSceneOptions {
    Localization* translator = nullptr;  // null: the app's translation asset
    // The lobby's table list, hidden while a clan view covers it; may be null.
    engine::GameObject* roomListPanel = nullptr;
};

class SocialScene {
public:
    static SocialPanels Build(engine::GameObject* parent, const SocialSceneOptions& options = {});

    static SocialDialogs BuildDialogs(engine::GameObject* parent, const SocialSceneOptions& options);
    static ChatManager* BuildClanChat(engine::GameObject* parent, const SocialDialogs& dialogs,
                                      const SocialSceneOptions& options, ui::Button** openButton);
    static PrivateChatPanel* BuildPrivateChat(engine::GameObject* parent, const SocialDialogs& dialogs,
                                              const SocialSceneOptions& options);
    static QuickMessages* BuildQuickMessages(engine::GameObject* parent, const SocialDialogs& dialogs,
                                             const SocialSceneOptions& options);
    static FriendPanelOperations* BuildFriends(engine::GameObject* parent, const SocialDialogs& dialogs,
                                               const SocialSceneOptions& options, ui::Button** openButton);
    // The own-clan panel starts hidden: the lobby header opens it.
    static ClanOperations* BuildClan(engine::GameObject* parent, const SocialDialogs& dialogs,
                                     const SocialSceneOptions& options, ChatManager* chat);
    // The member card, on the object named "ClanProfilePanel".
    static ClanProfile* BuildMemberCard(engine::GameObject* parent, const SocialDialogs& dialogs,
                                        const SocialSceneOptions& options, ClanOperations* clan);
    // Another clan's detail view, hidden until the profile card sets a clan and opens it.
    static ClanDetail* BuildClanDetail(engine::GameObject* parent, const SocialDialogs& dialogs,
                                       const SocialSceneOptions& options);
};
