/*
 * Fills the card with one player's data and then lets separate gateway answers add medals, friend
 * buttons and clan buttons. Each showing gets a number, and an answer is used only if that number
 * is still the current one. Buttons start hidden and are turned on as the answers allow. Callers
 * open the panel first and then give it the player; the action methods take a copy of the player,
 * close the card and only then send the request.
 */
#include "social/panels/ClanProfile.h"

#include <algorithm>

#include "core/presentation/ImageManager.h"
#include "core/presentation/Localization.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/ui/animation/Animator.h"
#include "platform/ui/kit/NotificationDialog.h"
#include "platform/ui/widgets/Button.h"
#include "platform/ui/widgets/Image.h"
#include "platform/ui/widgets/Text.h"
#include "social/MessageType.h"
#include "social/RizaDuzi.h"
#include "social/panels/PrivateChatPanel.h"

namespace {

using Json = nlohmann::json;

template <class W>
void Show(const engine::Ref<W>& w, bool on) {
    if (w) w->gameObject()->SetActive(on);
}
void Show(const engine::Ref<engine::GameObject>& go, bool on) {
    if (go) go->SetActive(on);
}

// False when "Tags" is missing or is not an array; entries of the array that are not strings are
// passed over.
bool HasTag(const Json& entry, const char* tag) {
    auto it = entry.find("Tags");
    if (it == entry.end() || !it->is_array()) return false;
    return std::any_of(it->begin(), it->end(), [tag](const Json& t) { return t.is_string() && t == tag; });
}

}  // namespace

// Turns the loading mark on; ShowPlayerInfo hides it for the viewer's own card, and
// AddFriendClanCallback for other players. Calling this after ShowPlayerInfo would bring the mark
// back on the own card.
void ClanProfile::OpenPanelClan() {
    Show(Content, true);
    Show(Loading, true);
    PanelSupport::PlaySound("Click");
    if (ProfileAnimator) ProfileAnimator->SetTrigger("Open");
}

void ClanProfile::DeactivateButtons() {
    for (auto* b : {&KickButtonClan, &Promote, &Demote, &TransferLeadership, &AddFriendButton, &BanButton, &ChatButton})
        Show(*b, false);
}

void ClanProfile::ShowPlayerInfo(const std::string& name, const std::string& player_id, const std::string& title_id,
                                 int level, bool vip, const std::string& role, bool allow_leader_transfer) {
    PlayFabGateway* gw = PanelSupport::Gateway();
    // If player A is showing 4 and the card moves on to player B, shown_ becomes 5. A late answer
    // for A still carries 4 and is dropped, so A's medals or buttons never land on B's card.
    const int showing = ++shown_;
    engine::Ref<ClanProfile> self(this);
    PlayFabId = player_id;
    PlayerTitleID = title_id;
    PlayerRole = role;
    PlayerName = name;
    Level = level;
    allowTransfer_ = allow_leader_transfer;
    if (gw)
        gw->GetPlayerMedals(player_id, [self, showing](const std::vector<int>& medals) {
            if (self && self->shown_ == showing) self->ShowMedals(medals);
        });
    IsOpen = true;
    if (Title) Title->SetText(role.empty() ? std::string() : PanelSupport::Words(Translator).Translate(role), true);
    if (UserName) UserName->SetText(name, true);
    if (PlayerLevelText) PlayerLevelText->SetText(std::to_string(level));
    ImageManager& images = MyImageManager ? *MyImageManager : ImageManager::Default();
    if (ProfileImage) images.UpdateProfilePic(ProfileImage, player_id);
    if (Rank) images.DrawRank(Rank, level, vip);
    // Done before the friend and membership requests, so buttons left from the previous player
    // cannot act on this one and buttons turned on by the answers are not cleared again.
    DeactivateButtons();

    if (player_id == PlayFabOperation::ID()) {
        Show(Loading, false);
        // On their own card an officer can be promoted only while the group has no admin, as found
        // by the last member listing in ClanOperations.
        Show(Promote, gw && gw->IsOfficer() && gw->DemocraticGroup);
        return;
    }
    if (!gw) return;
    if (!player_id.empty())
        gw->GetFriends([self, showing](const std::vector<Json>& friends) {
            if (self && self->shown_ == showing) self->AddFriendClanCallback(friends);
        });
    // The buttons follow the role the service holds for the player now, not the role of a list
    // or a chat line that may be out of date.
    if (title_id.empty() || !gw->HasJoinedClan()) return;
    gw->ListMembership(title_id, PlayFabGateway::MembershipAnswer([self, showing](const std::string&,
                                                                               const PlayFabGateway::EntityKey& group,
                                                                               const std::string&,
                                                                               const std::string& current) {
        // ShutPanel does not change shown_, so the number alone would let this answer turn clan
        // buttons on after the card was closed. IsOpen covers that case.
        if (!self || self->shown_ != showing || !self->IsOpen) return;
        PlayFabGateway* g = PanelSupport::Gateway();
        // The player may belong to another clan; role actions make sense only for a member of the
        // viewer's own group.
        if (!g || group.Id.empty() || !g->IsThisMyGroup(group.Id)) return;
        self->PlayerRole = current;
        if (self->Title) self->Title->SetText(PanelSupport::Words(self->Translator).Translate(current), true);
        self->ShowClanActions(g->Role, current);
    }));
}

// Only turns buttons on, so it relies on DeactivateButtons having run. An admin can act on
// officers and members, an officer can only kick members. Any other pair, such as officer on
// officer, shows nothing.
void ClanProfile::ShowClanActions(const std::string& viewer, const std::string& target) {
    if (viewer == social::Roles::ADMIN_ID && target == social::Roles::OFFICER_ID) {
        Show(KickButtonClan, true);
        Show(Demote, true);
        Show(TransferLeadership, allowTransfer_);
    } else if (viewer == social::Roles::ADMIN_ID && target == social::Roles::MEMBER_ID) {
        Show(KickButtonClan, true);
        Show(Promote, true);
    } else if (viewer == social::Roles::OFFICER_ID && target == social::Roles::MEMBER_ID) {
        Show(KickButtonClan, true);
    }
}

void ClanProfile::AddFriendClanCallback(const std::vector<Json>& friends) {
    Show(Loading, false);
    if (PlayFabId == PlayFabOperation::ID()) {
        Show(AddFriendButton, false);
        Show(ChatButton, false);
        return;
    }
    // Starts from a stranger's buttons, add and ban; a matching friend entry below takes away what
    // does not apply.
    Show(AddFriendButton, true);
    Show(BanButton, true);
    for (const Json& entry : friends) {
        if (!entry.is_object() || entry.value("FriendPlayFabId", std::string()) != PlayFabId) continue;
        // Any tags at all mean a relation already exists, so the add button goes. An entry without
        // tags keeps both buttons.
        if (entry.contains("Tags")) {
            Show(AddFriendButton, false);
            if (HasTag(entry, "confirmed")) {
                Show(BanButton, false);
                Show(ChatButton, true);
                social::RizaDuzi* hub = PanelSupport::Hub();
                PlayFabOperation* gw = PlayFabOperation::instance();
                // Chat with a confirmed friend is open if it was unlocked for this player or the
                // viewer has VIP. Otherwise the button still shows, with the lock that
                // OpenPrivateChat checks.
                const bool open = (hub && hub->GetUnlockStatus(PlayFabId)) || (gw && gw->VipStatus());
                Show(ChatLock, !open);
            } else if (HasTag(entry, "ban") || HasTag(entry, "banned_by")) {
                Show(BanButton, false);
            }
        }
        break;
    }
}

// Makes Medals[i] copies of template i after removing the old ones. Counts of {2, 0, 1} give two
// of the first kind and one of the third. Counts beyond the last template are ignored.
void ClanProfile::ShowMedals(const std::vector<int>& Medals) {
    PanelSupport::DestroyChildren(MedalsParent);
    for (std::size_t i = 0; i < Medals.size() && i < MedalTemplates.size(); ++i)
        for (int k = 0; k < Medals[i]; ++k)
            if (MedalTemplates[i]) MedalTemplates[i](MedalsParent);
}

engine::Routine ClanProfile::HideContentLater() {
    co_await engine::WaitForSeconds(0.05);
    // The card may have been shown again during the wait; hiding the content then would blank the
    // new player's card.
    if (!IsOpen) Show(Content, false);
}

void ClanProfile::ShutPanel() {
    if (IsOpen) {
        if (ProfileAnimator) {
            // An open trigger not yet consumed could otherwise play after the close.
            ProfileAnimator->ResetTrigger("Open");
            ProfileAnimator->SetTrigger("Close");
        }
        // Set before the routine starts, because HideContentLater hides the content only if the
        // card is still closed.
        IsOpen = false;
        StartCoroutine(HideContentLater());
    }
    DeactivateButtons();
    PanelSupport::DestroyChildren(MedalsParent);
}

// A copy of the current player's ids, level and name, so a request keeps its target even if the
// card moves on.
PlayFabGateway::ClanTarget ClanProfile::Target() const { return {PlayerTitleID, PlayFabId, Level, PlayerName}; }

void ClanProfile::SendFriendRequest() {
    const std::string id = PlayFabId, name = PlayerName;
    ShutPanel();
    if (PlayFabGateway* gw = PanelSupport::Gateway()) gw->SendFriendRequest(id, name);
    Show(AddFriendButton, false);
}

void ClanProfile::SendBanRequest() {
    const std::string id = PlayFabId;
    ShutPanel();
    if (PlayFabGateway* gw = PanelSupport::Gateway()) gw->SendBanRequest(id);
    Show(AddFriendButton, false);
    Show(BanButton, false);
    PanelSupport::ShowText(MessageDialog, PanelSupport::Words(Translator).Translate(TranslateKey::BanRequest));
}

void ClanProfile::PromotePlayer() {
    const auto who = Target();
    ShutPanel();
    // ShutPanel leaves PlayerRole as it was, so this is still the role last shown, taken from the
    // membership answer if one arrived.
    if (PlayFabGateway* gw = PanelSupport::Gateway()) gw->ChangeRole(who, PlayerRole, true);
}

void ClanProfile::DemotePlayer() {
    const auto who = Target();
    ShutPanel();
    if (PlayFabGateway* gw = PanelSupport::Gateway()) gw->ChangeRole(who, PlayerRole, false);
}

void ClanProfile::CheckLeadership() {
    // Level 14 is refused and 15 passes, in line with the "15" in the message.
    if (Level > 14) Show(LeadershipConfirmation, true);
    else
        PanelSupport::ShowText(ErrorDialog, PanelSupport::Format(PanelSupport::Words(Translator).Translate(
                                                                     "YoungForTransferLeadership"),
                                                                 "15"));
}

void ClanProfile::TransferLeadershipPlayer() {
    const auto who = Target();
    Show(DescriptionEditButton, false);
    Show(LeadershipConfirmation, false);
    ShutPanel();
    if (PlayFabGateway* gw = PanelSupport::Gateway()) gw->TransferLeadership(who);
}

void ClanProfile::KickPlayerFromClan() {
    const auto who = Target();
    ShutPanel();
    if (PlayFabGateway* gw = PanelSupport::Gateway()) gw->KickMember(who);
}

void ClanProfile::OpenPrivateChat() {
    // The lock's visibility is the state itself: AddFriendClanCallback sets it, and no second
    // unlock check is made here. A locked chat leaves the card open.
    if (ChatLock && ChatLock->activeSelf()) {
        PanelSupport::ShowText(ErrorDialog, PanelSupport::Words(Translator).Translate("ChatVipRequired"));
        return;
    }
    // The search includes inactive objects, since the chat panel may be hidden until it is opened.
    if (auto* chat = engine::GameObject::FindObjectOfType<PrivateChatPanel>(true)) chat->OpenChatPanel(PlayerName, PlayFabId);
    ShutPanel();
    Show(ClanPanel, false);
}
