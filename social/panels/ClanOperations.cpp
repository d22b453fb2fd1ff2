/*
 * Drives the clan panel through requests to the gateway and callbacks registered while the panel
 * is enabled. Selecting a tab stops the running display routine and asks for that tab's list; the
 * answer is dropped if another tab has been chosen since, otherwise it starts a routine that adds
 * rows one at a time. DisplayMemberCo is shared by both lists, so one routine at most fills the
 * common content object. Building the member list also updates the viewer's role and the
 * leaderless flag on the gateway, which the member card reads. Leaving counts the members again
 * before it acts.
 */
#include "social/panels/ClanOperations.h"

#include <stdexcept>

#include "backend/PlayFabGateway.h"
#include "core/constants/Constants.h"
#include "core/constants/Costs.h"
#include "core/presentation/Localization.h"
#include "core/util/Utils.h"
#include "economy/CountryFlagMapper.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/ui/kit/NotificationDialog.h"
#include "platform/ui/widgets/Button.h"
#include "platform/ui/widgets/Image.h"
#include "platform/ui/widgets/InputField.h"
#include "platform/ui/widgets/Slider.h"
#include "platform/ui/widgets/RtlText.h"
#include "platform/ui/widgets/Text.h"
#include "social/MessageType.h"
#include "social/panels/ChatManager.h"
#include "social/panels/ClanApplicationEntry.h"
#include "social/panels/ClanMemberEntry.h"

namespace {

using Json = nlohmann::json;

// Walks one or two nested keys and reads "Id" from the object reached. With "Lineage" and
// "master_player_account" it reads Lineage.master_player_account.Id; with "Key" alone it reads
// Key.Id. A step that is missing or is not an object gives an empty string instead of an
// exception.
std::string Id(const Json& j, const char* a, const char* b = nullptr) {
    const Json* p = &j;
    for (const char* k : {a, b}) {
        if (!k) break;
        auto it = p->find(k);
        if (it == p->end() || !it->is_object()) return {};
        p = &*it;
    }
    return p->value("Id", std::string());
}

// The player id (lineage "master_player_account") and title-player id of a member entry.
std::pair<std::string, std::string> Ids(const Json& member) {
    if (!member.is_object()) return {};
    return {Id(member, "Lineage", "master_player_account"), Id(member, "Key")};
}

}  // namespace

// Sums the sizes of the "Members" arrays and passes over entries without one. Roles holding 1, 2
// and 5 members give 8. Roles outside MEMBER_ORDER are counted here too, although DisplayMembers
// makes no rows for them.
int ClanOperations::CountMembers(const std::vector<Json>& roles) {
    int n = 0;
    for (const Json& r : roles)
        if (r.is_object())
            if (auto it = r.find("Members"); it != r.end() && it->is_array()) n += static_cast<int>(it->size());
    return n;
}

std::string ClanOperations::Search() const { return TargetFriend ? TargetFriend->text() : std::string(); }

void ClanOperations::ShowError(const std::string& text) { PanelSupport::ShowText(ErrorDialog, text); }

void ClanOperations::OnEnable() {
    PanelSupport::SetActive(RoomListPanel, false);
    NumberOfMembers = 0;
    PlayFabGateway* gw = PanelSupport::Gateway();
    if (GroupName) GroupName->SetText(CountryFlagMapper::FixFlags(gw ? gw->MyGroup : std::string()), true);
    if (!gw) return;
    // The handlers capture this and are registered with it as owner, so OnDisable can remove them.
    // They are in place before the requests below, so no answer can come ahead of its handler.
    gw->RefershMembersCallback.Add([this](const std::vector<Json>& m) { ListMembersCallback(m); }, this);
    gw->GroupApplicationsCallback.Add([this](const std::vector<Json>& a, bool s) { ListApplicationCallback(a, s); },
                                      this);
    gw->GroupMetadataCallback.Add([this](const std::string& d, int l) { GroupMetadataCallback(d, l); }, this);
    if (gw->HasJoinedClan()) {
        // With true the call turns the group id into the code shown to players. A failed
        // conversion is only logged, so the lists and buttons of the panel are still set up.
        try {
            if (CurrentClanID) CurrentClanID->SetText(Utils::DecodeEncodeID(gw->GetMyGroupId(), true));
        } catch (const std::invalid_argument&) {
            engine::Debug::LogWarning("The clan's id has no clan code: " + gw->GetMyGroupId());
        }
        gw->GetGroupMetadata();
        SetTabFocus(0);
        for (auto& b : Buttons)
            if (b) b->interactable = true;
        PanelSupport::SetActive(ExistingClanPanel, true);
        PanelSupport::SetActive(NoClanPanel, false);
        // Only an admin gets the edit button; it is set on each enable because the role can differ
        // from the last time.
        if (DescriptionEditButton) DescriptionEditButton->gameObject()->SetActive(gw->IsAdmin());
    } else {
        PanelSupport::SetActive(ExistingClanPanel, false);
        PanelSupport::SetActive(NoClanPanel, true);
    }
}

void ClanOperations::OnDisable() {
    PanelSupport::SetActive(RoomListPanel, true);
    if (PlayFabGateway* gw = PanelSupport::Gateway()) {
        // The handlers hold a plain pointer to this panel, so they must not stay registered while
        // it is disabled.
        gw->RefershMembersCallback.RemoveOwner(this);
        gw->GroupApplicationsCallback.RemoveOwner(this);
        gw->GroupMetadataCallback.RemoveOwner(this);
    }
    // Stopped before the rows are destroyed, otherwise the routine could add further rows to the
    // emptied list.
    DisplayMemberCo.Stop();
    PanelSupport::DestroyChildren(ClanMemberContent);
    if (Description) Description->SetText("");
    if (CurrentClanID) CurrentClanID->SetText("");
    if (ClanID) ClanID->SetText("");
    if (NewDescription) NewDescription->gameObject()->SetActive(false);
    if (NumberOfMembersText) NumberOfMembersText->SetText("");
}

// ---------------------------------------------------------------- tabs and lists

void ClanOperations::SetTabFocus(int index) {
    CurrentIndex = index;
    // Rows of the previous tab must stop arriving before the new tab's list is asked for.
    DisplayMemberCo.Stop();
    TabFocus = index;
    if (index >= 0 && index < static_cast<int>(Buttons.size()) && Buttons[index])
        StartCoroutine(Utils::DisableForSomeTime(Buttons[index], 3));
    // Runs to the longest of the three vectors, and each access checks its own size, so the
    // vectors may differ in length. An index that matches no slot leaves every tab unlit.
    for (std::size_t i = 0; i < Icons.size() || i < IconTexts.size() || i < Focus.size(); ++i) {
        const bool on = static_cast<int>(i) == index;
        if (i < Icons.size() && Icons[i]) Icons[i]->color = on ? Enable : Disable;
        if (i < IconTexts.size() && IconTexts[i]) IconTexts[i]->color = on ? Enable : Disable;
        if (i < Focus.size()) PanelSupport::SetActive(Focus[i], on);
    }
    PlayFabGateway* gw = PanelSupport::Gateway();
    if (!gw) return;
    if (index == 1) gw->ListGroupApplications(false);
    else if (index == 0) gw->ListMyGroupMembers();
}

void ClanOperations::ListMembersCallback(const std::vector<Json>& members) {
    // An answer can arrive after the user has moved to the applications tab; its rows would then
    // mix with the applications.
    if (TabFocus != 0) return;
    DisplayMemberCo.Stop();
    DisplayMemberCo = StartCoroutine(DisplayMembers(members));
}

// The listing is taken by value because the routine goes on after the callback has returned, when
// a reference could be dangling. Rows follow the role order of MEMBER_ORDER, not the order of the
// answer, with a pause after each. Ten members take about 2 seconds without a search and about 5
// with one.
engine::Routine ClanOperations::DisplayMembers(std::vector<Json> members) {
    PanelSupport::DestroyChildren(ClanMemberContent);
    NumberOfMembers = CountMembers(members);
    if (NumberOfMembersText)
        NumberOfMembersText->SetText(PanelSupport::Format("{0}/1000 {1}", std::to_string(NumberOfMembers),
                                                          PanelSupport::Words(Translator).Translate("People")),
                                     true);
    // Read once, so every row of this pass gets the same search text even if the user goes on
    // typing.
    const std::string search = Search();
    const float pause = search.empty() ? 0.2f : 0.5f;
    PlayFabGateway* gw = PanelSupport::Gateway();
    // The group counts as leaderless until a member with the admin role turns up below.
    // ClanProfile reads this flag to decide whether an officer may promote themselves.
    if (gw) gw->DemocraticGroup = true;
    for (const char* roleId : Constants::MEMBER_ORDER) {
        for (const Json& role : members) {
            if (!role.is_object() || role.value("RoleId", std::string()) != roleId) continue;
            const Json list = role.value("Members", Json::array());
            for (const Json& m : list) {
                engine::GameObject* row = ClanMemberPrefab ? ClanMemberPrefab(ClanMemberContent) : nullptr;
                // Fetched again for each row, since the gateway may have changed or gone during
                // the pause.
                gw = PanelSupport::Gateway();
                if (gw && std::string(roleId) == social::Roles::ADMIN_ID) gw->DemocraticGroup = false;
                const auto [player, title] = Ids(m);
                // The viewer's own entry refreshes the role kept on the gateway, which ClanProfile
                // later uses as the viewer's side when it picks the clan buttons.
                if (gw && !player.empty() && player == PlayFabOperation::ID()) gw->Role = roleId;
                if (auto* e = row ? row->GetComponent<ClanMemberEntry>() : nullptr)
                    e->Initialize(player, title, roleId, true, search);
                co_await engine::WaitForSeconds(pause);
            }
        }
    }
    PanelSupport::SetActive(LoadingSpinner, false);
}

void ClanOperations::ListApplicationCallback(const std::vector<Json>& applications, bool) {
    // The counterpart of the check in ListMembersCallback: only the applications tab may show this
    // answer.
    if (TabFocus != 1) return;
    DisplayMemberCo.Stop();
    PanelSupport::DestroyChildren(ClanMemberContent);
    PanelSupport::SetActive(InviteNotification, false);
    DisplayMemberCo = StartCoroutine(DisplayApplications(applications));
}

// Works on its own copy of the list for the same reason as DisplayMembers. An application that is
// not an object, or has no "Entity", still gets a row, with empty ids.
engine::Routine ClanOperations::DisplayApplications(std::vector<Json> applications) {
    const std::string search = Search();
    for (const Json& a : applications) {
        engine::GameObject* row = ClanApplicationPrefab ? ClanApplicationPrefab(ClanMemberContent) : nullptr;
        const auto [player, title] = Ids(a.is_object() ? a.value("Entity", Json::object()) : Json::object());
        if (auto* e = row ? row->GetComponent<ClanApplicationEntry>() : nullptr)
            e->Initialize(player, title, ErrorDialog, search);
        co_await engine::WaitForSeconds(0.2);
    }
    PanelSupport::SetActive(LoadingSpinner, false);
}

void ClanOperations::GroupMetadataCallback(const std::string& desc, int) {
    if (Description) Description->SetText(desc, true);
}

// ---------------------------------------------------------------- creating, applying, the description

void ClanOperations::CreateClan() {
    // The cast drops the fraction, so a slider at 7.9 gives level 7.
    const int level = LevelSelector ? static_cast<int>(LevelSelector->value()) : 0;
    const std::string name = PanelSupport::Clean(InputName ? InputName->text() : std::string(), false);
    const std::string desc = PanelSupport::Clean(InputDescription ? InputDescription->text() : std::string(), false);
    PlayFabGateway* gw = PanelSupport::Gateway();
    if (!gw) return;
    // Coins are checked before the name, so a player who is short of them sees the coin prompt
    // even if the name is also too short. Having exactly the cost is enough.
    if (gw->Data.Coin < Costs::ClanCreate) {
        PanelSupport::SetActive(GoToCoinConfirmation, true);
        return;
    }
    // The length is that of the cleaned name: 5 is refused and 6 passes, which matches the "6" put
    // into the message.
    if (ui::Utf8::Length(name) <= 5) {
        ShowError(PanelSupport::Format(PanelSupport::Words(Translator).Translate(TranslateKey::ErrorMinimumNameLength),
                                       "6"));
        return;
    }
    // The answer may come after the panel is gone. The Ref then tests false and the callback does
    // nothing. The panel stays open with its input until creation succeeds.
    engine::Ref<ClanOperations> self(this);
    gw->CreateGroup(name, desc, level, [self] {
        if (self) self->SuccessfullyCreated();
    });
}

void ClanOperations::SuccessfullyCreated() {
    gameObject()->SetActive(false);
    if (InputName) InputName->SetText("");
    if (InputDescription) InputDescription->SetText("");
}

void ClanOperations::ApplyToClan() {
    const std::string code = PanelSupport::Clean(ClanID ? ClanID->text() : std::string(), false);
    std::string group;
    try {
        // With false the call goes the other way, from the typed code to a group id. A code it
        // rejects by throwing leaves the panel open, so the player can correct it.
        group = Utils::DecodeEncodeID(code, false);
    } catch (const std::invalid_argument&) {
        ShowError(PanelSupport::Words(Translator).Translate("ClanWrongID"));
        return;
    }
    if (PlayFabGateway* gw = PanelSupport::Gateway()) gw->ApplyToGroupWithID(group);
    gameObject()->SetActive(false);
}

void ClanOperations::CopyClanID() {
    PanelSupport::PlaySound("Click");
    Utils::CopyToClipboard(CurrentClanID ? CurrentClanID->text : std::string());
    PanelSupport::ShowText(MessageDialog, PanelSupport::Words(Translator).Translate(TranslateKey::PlayerIDCopy));
}

void ClanOperations::EditDescription() {
    if (!NewDescription) return;
    NewDescription->gameObject()->SetActive(true);
    // Editing starts from the description on display, so the player changes the old text instead
    // of retyping it.
    NewDescription->SetText(Description ? Description->text : std::string());
    NewDescription->ActivateInputField();
}

void ClanOperations::SaveDescription() {
    if (!NewDescription) return;
    const std::string desc = PanelSupport::Clean(NewDescription->text(), false);
    if (PlayFabGateway* gw = PanelSupport::Gateway()) gw->UpdateGroupMetadata(desc);
    // Shows the cleaned text, the same that was sent, without waiting for the gateway's answer.
    if (Description) Description->SetText(desc, true);
    NewDescription->gameObject()->SetActive(false);
}

// ---------------------------------------------------------------- leaving

// The count is the service's at the moment of asking: a list shown earlier may be out of date
// (or never shown), and deleting a clan that still has members would throw them out.
void ClanOperations::CheckLeaveClan() {
    PlayFabGateway* gw = PanelSupport::Gateway();
    if (!gw) return;
    engine::Ref<ClanOperations> self(this);
    gw->CountMyGroupMembers([self](int count) {
        if (!self) return;
        self->NumberOfMembers = count;
        PlayFabGateway* g = PanelSupport::Gateway();
        // A sole member or anyone who is not an admin gets the confirmation. An admin of a clan of
        // 5 gets the error instead, because the clan would be left without its leader.
        if (count == 1 || !(g && g->IsAdmin())) PanelSupport::SetActive(self->LeaveConfirmation, true);
        else self->ShowError(PanelSupport::Words(self->Translator).Translate("LeaderCantLeave"));
    });
}

void ClanOperations::LeaveClan() {
    PlayFabGateway* gw = PanelSupport::Gateway();
    if (!gw) return;
    engine::Ref<ClanOperations> self(this);
    // Counted again because members may have joined or left while the confirmation was open. If a
    // sole admin has been joined by one player, count is 2 and the clan is not deleted.
    gw->CountMyGroupMembers([self](int count) {
        if (!self) return;
        PlayFabGateway* g = PanelSupport::Gateway();
        if (!g) return;
        self->NumberOfMembers = count;
        PanelSupport::SetActive(self->LeaveConfirmation, false);
        // The last member deletes the clan rather than leaving it, whatever their role.
        if (count == 1) {
            g->DeleteMyGroup();
        } else if (g->IsAdmin()) {
            self->ShowError(PanelSupport::Words(self->Translator).Translate("LeaderCantLeave"));
            // Returns before the closing steps, so the panel and the chat stay open for an admin
            // who is still in the clan.
            return;
        } else {
            g->LeaveGroup();
        }
        if (self->GroupChatManager) self->GroupChatManager->CloseChatPanel();
        self->gameObject()->SetActive(false);
    });
}

void ClanOperations::RefreshList() {
    PanelSupport::SetActive(LoadingSpinner, true);
    SetTabFocus(CurrentIndex);
}

void ClanOperations::CancelSearch() {
    PanelSupport::SetActive(LoadingSpinner, false);
    // Cleared before the list is asked for again, since the display routines read the search text
    // when they start. The new pass then shows all rows and uses the shorter pause.
    if (TargetFriend) TargetFriend->SetText("");
    SetTabFocus(CurrentIndex);
}
