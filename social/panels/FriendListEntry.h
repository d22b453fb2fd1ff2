#pragma once
// One row of the friends panel: the friend's name, picture, presence and unread private messages,
// with the actions the friend's tags allow (accept, remove, chat, profile, invite, watch).
#include <functional>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Object.h"

class FriendPanelOperations;
class ImageManager;
class Localization;
class PrivateChatPanel;
class ProfilePanelOperations;
namespace engine {
class GameObject;
}
namespace ui {
class Button;
class Image;
class NotificationDialog;
class Text;
}  // namespace ui

class FriendListEntry : public engine::Cloneable<FriendListEntry> {
public:
    Localization* Translator = nullptr;     // null: the app's translation asset
    ImageManager* MyImageManager = nullptr;  // null: the app's image asset
    engine::Ref<ui::Image> Sword;
    engine::Ref<ui::Text> PlayerNameText;
    engine::Ref<ui::Image> ProfileImage;
    engine::Ref<ui::Button> AcceptButton, InviteButton, RemoveButton, ChatButton, WatchButton;
    engine::Ref<ui::Text> AwaitingAnswer;
    engine::Ref<engine::GameObject> Online, Away, Playing;
    engine::Ref<engine::GameObject> UnreadObject;
    engine::Ref<ui::Text> UnreadText;
    engine::Ref<engine::GameObject> LockObject;
    // The panel the row belongs to: its lobby hooks (watching a room).
    engine::Ref<FriendPanelOperations> Panel;

    std::string PlayFabId;
    std::function<void()> ClosePanel;
    int NumberOfUnreads = 0;
    engine::Ref<PrivateChatPanel> PrivatePanel;
    engine::Ref<ui::NotificationDialog> MessageDialog, ErrorDialog;
    engine::Ref<ProfilePanelOperations> ProfilePanelOpr;
    bool Visible = false;

    void Initialize(bool ban, const std::string& player_name, const std::string& player_id,
                    const std::vector<std::string>& tags, int status, std::function<void()> close_panel);
    void ShowFriendStatus(int status);
    void FriendStatusUpdate(const std::string& player_id, int status);
    void OnNewMessage(const std::string& sender);
    void OpenPrivateChat();
    void OpenProfilPanel();
    void AcceptFriendRequest();
    void RemoveFriendRequest();
    void SendInvite();
    void WatchGame();

    void OnEnable() override;
    void OnDisable() override;
    // The picture is requested once the row comes into view.
    void Update() override;

private:
    std::string Name() const;
    void Close();
};
