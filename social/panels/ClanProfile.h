#pragma once
// The clan member card (on the object "ClanProfilePanel"): one player seen from inside the clans,
// with the role actions the viewer's role allows on the target's role and the friend actions.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "backend/PlayFabGateway.h"
#include "platform/engine/Component.h"
#include "platform/engine/Object.h"
#include "social/panels/PanelSupport.h"

class ImageManager;
class Localization;
namespace ui {
class Animator;
class Button;
class Image;
class NotificationDialog;
class Text;
}  // namespace ui

class ClanProfile : public engine::Cloneable<ClanProfile> {
public:
    using Json = nlohmann::json;

    Localization* Translator = nullptr;      // null: the app's translation asset
    ImageManager* MyImageManager = nullptr;  // null: the app's image asset
    engine::Ref<ui::NotificationDialog> MessageDialog, ErrorDialog;
    engine::Ref<engine::GameObject> Content;
    engine::Ref<engine::GameObject> ClanPanel;
    engine::Ref<engine::GameObject> Loading;
    engine::Ref<ui::Image> ProfileImage;
    engine::Ref<ui::Animator> ProfileAnimator;
    engine::Ref<ui::Text> PlayerLevelText, UserName, Title;
    engine::Ref<ui::Image> Rank;
    engine::Ref<ui::Button> KickButtonClan, Promote, Demote, TransferLeadership, AddFriendButton, BanButton, ChatButton;
    engine::Ref<engine::GameObject> ChatLock;
    engine::Ref<engine::GameObject> LeadershipConfirmation;
    engine::Ref<ui::Button> DescriptionEditButton;
    engine::Ref<engine::GameObject> MedalsParent;
    std::vector<RowTemplate> MedalTemplates;  // one per medal kind, in the order of the counts

    bool IsOpen = false;
    std::string PlayFabId;
    std::string PlayerTitleID;
    std::string PlayerRole;
    std::string PlayerName;
    int Level = 0;

    void OpenPanelClan();
    void ShowPlayerInfo(const std::string& name, const std::string& player_id, const std::string& title_id, int level,
                        bool vip, const std::string& role, bool allow_leader_transfer);
    void ShutPanel();
    void ShowMedals(const std::vector<int>& Medals);
    void AddFriendClanCallback(const std::vector<Json>& friends);
    void SendFriendRequest();
    void SendBanRequest();
    void PromotePlayer();
    void DemotePlayer();
    void CheckLeadership();
    void TransferLeadershipPlayer();
    void KickPlayerFromClan();
    void OpenPrivateChat();

private:
    void DeactivateButtons();
    // The clan buttons for the viewer's role on the target's role.
    void ShowClanActions(const std::string& viewer, const std::string& target);
    PlayFabGateway::ClanTarget Target() const;
    engine::Routine HideContentLater();
    bool allowTransfer_ = false;
    int shown_ = 0;  // the card's showing, so a late answer for an earlier player is dropped
};
