#pragma once
// The profile card: the one pop-up that shows a player (name, picture, level with its rank frame,
// medals, biography, clan) with the actions that fit where it was opened and how the two players
// stand: friend request, pin, ban, remove, private chat, mute, report, the clan's join and detail,
// the own biography. The tables see it through the core's ProfilePanelOperations; what belongs to
// screens above this library (private chat, clan detail, report form, friends panel, invite,
// watch) is reached through callbacks the opener fills in.
//
// Every answer a card asks for (medals, player data, friends, clan) carries the opening it was
// asked for and fills the card only while that opening lasts.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "backend/PlayFabGateway.h"
#include "core/services/ProfilePanelOperations.h"
#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"

class ImageManager;
class Localization;
namespace engine {
class App;
}
namespace ui {
class Animator;
class Image;
class InputField;
class NotificationDialog;
class Text;
}  // namespace ui

namespace economy {

class ProfilePanelOperations : public engine::Cloneable<ProfilePanelOperations, ::ProfilePanelOperations> {
public:
    using Json = nlohmann::json;
    using EntityKey = PlayFabGateway::EntityKey;
    // The clan answer: player title id, clan key (none: no clan), clan name, role.
    using MembershipAnswer =
        std::function<void(const std::string&, const std::optional<EntityKey>&, const std::string&, const std::string&)>;

    // What the screens above fill in; an action left empty does nothing.
    struct Actions {
        std::function<void(const std::string& name, const std::string& id)> OpenPrivateChat;
        // The clan key, its name as written (flag glyphs included) and the detail panel object.
        std::function<void(const EntityKey& group, const std::string& name, engine::GameObject* detail)> ShowClanDetail;
        std::function<void(const std::string& id, const std::string& name)> ReportPlayer;
        std::function<void()> CloseFriendPanel;
        // The partner is unlocked for private chat (the chat hub decides); none: locked.
        std::function<bool(const std::string& id)> ChatUnlocked;
        // The clans and the biography of the account: ask another player's clan, apply to one,
        // store the own biography. None: the clan block stays hidden, nothing is applied or stored.
        std::function<void(const std::string& titleId, MembershipAnswer answer)> ListMembership;
        std::function<void(const EntityKey& group)> ApplyToGroup;
        std::function<void(const std::string& bio)> UpdatePlayerBio;
    };
    // Actions of one opening only (a friends-list row offers them).
    struct OpenExtras {
        std::function<void(const std::string& id, const std::string& name)> Invite;
        std::function<void(const std::string& id, const std::string& name)> Watch;
    };

    // ---- scene references ----
    Localization* Translator = nullptr;
    ImageManager* MyImageManager = nullptr;
    engine::Ref<engine::GameObject> Content;
    engine::Ref<ui::Animator> ProfileAnimator;
    engine::Ref<engine::GameObject> ProfileObjects;
    std::vector<engine::Ref<engine::GameObject>> Hangers;
    engine::Ref<engine::GameObject> LoadingSpinner;
    engine::Ref<ui::Image> ProfileImage, Rank;
    engine::Ref<engine::GameObject> PlayerLevel;
    engine::Ref<ui::Text> PlayerLevelText;
    engine::Ref<ui::Image> PlayerLevelImage;
    engine::Ref<ui::Text> UserName, BioText;
    engine::Ref<ui::InputField> BioInput;
    engine::Ref<engine::GameObject> MedalsParent;
    std::vector<engine::Ref<engine::GameObject>> MedalPrefabs;
    engine::Ref<engine::GameObject> ClanInfo;
    engine::Ref<ui::Text> GroupName;
    engine::Ref<engine::GameObject> JoinButton, DetailButton, ClanDetailObject;
    engine::Ref<engine::GameObject> AddFriendButton, PinFriendButton, UnPinFriendButton, BanButton, RemoveFriendButton,
        ChatButton, ChatLock, MuteButton, UnMuteButton, ReportPlayerButton, EditBioButton, RemoveBioButton, InviteButton,
        WatchButton;
    engine::Ref<ui::NotificationDialog> MessageDialog, ErrorDialog;
    Actions actions;

    // ---- state ----
    bool IsOpen = false;
    std::string PlayFabId;
    std::string PlayerTitleId;
    std::optional<EntityKey> GroupEntity;
    std::string ShownName;

    // ---- openers ----
    void OpenPanelForMe() override;
    void OpenPanelForMeInLobby();
    void OpenPanelGame(int PlayerPosition, const std::string& name, const std::string& playfab_id, int level) override;
    void OpenPanelLobby(const std::string& name, const std::string& playfab_id, int level);
    void OpenPanelLeaderBoard(const std::string& name, const std::string& playfab_id, int level);
    void OpenPanelFriends(const std::string& name, const std::string& playfab_id) override {
        OpenPanelFriends(name, playfab_id, OpenExtras{});
    }
    void OpenPanelFriends(const std::string& name, const std::string& playfab_id, OpenExtras extras);
    // ---- closers ----
    void ClosePanel() override;
    void ShutPanel() override;
    // ---- buttons ----
    void SendFriendRequest();
    void PinFriend(bool pin);
    void SendBanRequest();
    void RemoveFriend();
    void ApplyToClan();
    void ShowClanDetail();
    void OpenPrivateChat();
    void ReportPlayer();
    void EditBiography();
    void SaveBiography();
    void RemoveBiography();
    void MutePlayer();
    void UnMutePlayer();
    void Invite();
    void Watch();

    void ShowMedals(const std::vector<int>& Medals);
    // The biography in another player's combined profile, or "".
    static std::string GetPlayerBio(const Json& profile);
    // Makes every table scene of the app carry this card, built by ProfileCardScreen.
    static void Install(engine::App& app);

    // Clans through the gateway, unless the screens filled the actions in first.
    void Awake() override;

private:
    enum class Place { Table, Lobby };
    void CommonOpen();
    // A new opening: answers asked for before it are dropped.
    void BeginOpening() { ++opening_; }
    void Shut();
    void OwnCard(bool lobby);
    void ShowLevel(int level, bool vip);
    void ClearMedals();
    void AskPlayerInfo();
    void AskFriends(Place place);
    void ApplyFriendRule(Place place, const std::vector<Json>& friends);
    void TakePlayerInfo(const Json& profile);
    // The answer handler runs only while the opening it was asked for lasts.
    template <class... A, class Fn>
    std::function<void(A...)> ForThisOpening(Fn fn);
    void ShowError(const std::string& phrase);
    Localization& Words() const;
    ImageManager& Images() const;
    engine::Routine HideContentLater();
    int opening_ = 0;
    OpenExtras extras_;
};

template <class... A, class Fn>
std::function<void(A...)> ProfilePanelOperations::ForThisOpening(Fn fn) {
    engine::Ref<ProfilePanelOperations> self(this);
    const int opening = opening_;
    return [self, opening, fn = std::move(fn)](A... args) {
        if (self && self->opening_ == opening && self->IsOpen) fn(*self, args...);
    };
}

}  // namespace economy
