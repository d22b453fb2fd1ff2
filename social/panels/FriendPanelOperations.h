#pragma once
// The lobby's slide-in friends panel: friends grouped by pin, unread messages, requests and
// presence on one tab, bans on the other, both filtered by a search; requests by player code,
// counters against the friend limit, the badge on the lobby's friends button, and the game
// invitations and refusals friends send through the chat hub.
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/engine/Component.h"
#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"
#include "social/panels/PanelSupport.h"

class Localization;
namespace ui {
class Animator;
class InputField;
class NotificationDialog;
class Text;
}  // namespace ui

class FriendPanelOperations : public engine::Cloneable<FriendPanelOperations> {
public:
    using Json = nlohmann::json;
    // One game invitation: sender name and id, room, game type, end score, speed, score type.
    struct Invitation {
        std::string sender_name, sender_id, room_name;
        int game_mode = 0, game_end_score = 0, speed = 0, score_type = 0;
    };

    Localization* Translator = nullptr;  // null: the app's translation asset
    engine::Ref<engine::GameObject> LoadingRotate;
    RowTemplate FriendListEntryPrefab;
    RowTemplate Separator;
    engine::Ref<engine::GameObject> InviteTitle;
    engine::Ref<engine::GameObject> FriendListTransform;
    engine::Ref<engine::GameObject> BanListTransform;
    engine::Ref<ui::Animator> FriendsPanelAnimator;
    engine::Ref<engine::GameObject> NewRequest;
    engine::Ref<ui::Text> NewRequestCounter;
    engine::Ref<engine::GameObject> RoomInvitationParent;
    engine::Ref<ui::Text> FriendCounter, BanCounter;
    engine::Ref<ui::NotificationDialog> ErrorDialog, MessageDialog;
    engine::Ref<engine::GameObject> NewFriendPanel;
    engine::Ref<ui::InputField> PlayerID;
    engine::Ref<ui::InputField> TargetFriend;
    engine::Ref<engine::GameObject> CancelButton;

    // ---- what the lobby fills in ----
    // Makes an invitation card under the parent and initialises it with the invitation.
    std::function<void(engine::GameObject* parent, const Invitation&)> InvitationPrefab;
    // Watches the game in the room named (the table list's spectate step).
    std::function<void(const std::string& room)> SpectateRoom;

    std::vector<Json> FriendInfoList;
    engine::RoutineHandle FriendListRoutine;
    engine::RoutineHandle BanListRoutine;
    bool DisplayFriendList = true;
    bool Open = false;
    int new_requests = 0;
    float DelayEntry = 0.1f;

    void OnEnable() override;
    void OnDisable() override;

    void OpenCloseFriendPanel();
    void InviteFriends();
    void CloseFriendPanel();
    void RefreshFriends();
    void FriendListCallback(const std::vector<Json>& friends);
    void SearchPeople();
    void CancelSearchPeople();
    void DisplayFriends();
    void DisplayBans();
    bool MatchSearch(const std::string* name) const;
    void SendFriendRequest();
    void ShowNewRequest();
    void NewNotification();
    void NewPrivateMessage(const std::string& sender);
    void IncreaseNotification(int n);
    void InvitedToGame(const std::string& sender_name, const std::string& sender_id, const std::string& room_name,
                       int game_mode, int game_end_score, int speed, int score_type);
    void InviteRejected(const std::string& invite);
    void CreateFriendEntry(const Json& entry);

private:
    void ClearRows();
    void CloseWithoutSound();
    engine::Routine DisplayFriendsOutsideRoom();
    engine::Routine DisplayFriendsInsideRoom();
    engine::Routine DisplayBansCoroutine();
    std::string SearchText() const;
    void ShowCounter(ui::Text* counter, int count, int limit);
};
