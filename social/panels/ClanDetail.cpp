#include "social/panels/ClanDetail.h"

#include "core/constants/Constants.h"
#include "core/presentation/Localization.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/widgets/Text.h"
#include "social/panels/ClanMemberEntry.h"
#include "social/panels/ClanOperations.h"

namespace {
using Json = nlohmann::json;

std::string IdAt(const Json& j, const char* a, const char* b = nullptr) {
    const Json* p = &j;
    for (const char* k : {a, b}) {
        if (!k) break;
        auto it = p->find(k);
        if (it == p->end() || !it->is_object()) return {};
        p = &*it;
    }
    return p->value("Id", std::string());
}
}  // namespace

void ClanDetail::SetGroup(const PlayFabGateway::EntityKey& group, const std::string& group_name) {
    TargetGroup = group;
    if (GroupName) GroupName->SetText(group_name, true);
}

void ClanDetail::OnEnable() {
    PanelSupport::SetActive(LoadingSpinner, true);
    PlayFabGateway* gw = PanelSupport::Gateway();
    if (!gw || TargetGroup.Id.empty()) return;
    // The view's own answers: a listing of the player's own clan never lands here.
    const int asked = ++asked_;
    engine::Ref<ClanDetail> self(this);
    gw->GetOtherGroupMetadata(TargetGroup, [self, asked](const std::string& d, int l) {
        if (self && self->asked_ == asked && self->isActiveAndEnabled()) self->GroupMetadataCallback(d, l);
    });
    gw->ListOtherGroupMembers(TargetGroup, [self, asked](const std::vector<Json>& items) {
        if (self && self->asked_ == asked && self->isActiveAndEnabled()) self->ListMembersCallback(items);
    });
}

void ClanDetail::OnDisable() {
    ++asked_;
    PanelSupport::SetActive(RoomListPanel, true);
    PanelSupport::SetActive(LoadingSpinner, false);
    PanelSupport::SetActive(DetailPanel, false);
    DisplayMemberCo.Stop();
    PanelSupport::DestroyChildren(MembersParent);
    if (Description) Description->SetText("");
    if (NumberOfMembers) NumberOfMembers->SetText("");
}

void ClanDetail::GroupMetadataCallback(const std::string& desc, int) {
    if (Description) Description->SetText(desc, true);
}

void ClanDetail::ListMembersCallback(const std::vector<Json>& items) {
    DisplayMemberCo.Stop();
    DisplayMemberCo = StartCoroutine(DisplayMembers(items));
}

engine::Routine ClanDetail::DisplayMembers(std::vector<Json> items) {
    PanelSupport::DestroyChildren(MembersParent);
    const int count = ClanOperations::CountMembers(items);
    if (NumberOfMembers)
        NumberOfMembers->SetText(count >= 2 ? PanelSupport::Format("{0} {1}", std::to_string(count),
                                                                   PanelSupport::Words(Translator).Translate("People"))
                                            : std::string(),
                                 true);
    PanelSupport::SetActive(LoadingSpinner, false);
    PanelSupport::SetActive(RoomListPanel, false);
    PanelSupport::SetActive(DetailPanel, true);
    for (const char* roleId : Constants::MEMBER_ORDER) {
        for (const Json& role : items) {
            if (!role.is_object() || role.value("RoleId", std::string()) != roleId) continue;
            for (const Json& m : role.value("Members", Json::array())) {
                if (!m.is_object()) continue;
                engine::GameObject* row = ClanMemberPrefab ? ClanMemberPrefab(MembersParent) : nullptr;
                const std::string player = IdAt(m, "Lineage", "master_player_account");
                if (PlayFabGateway* gw = PanelSupport::Gateway(); gw && !player.empty() && player == PlayFabOperation::ID())
                    gw->Role = roleId;
                if (auto* e = row ? row->GetComponent<ClanMemberEntry>() : nullptr)
                    e->Initialize(player, IdAt(m, "Key"), roleId, false, "");
                co_await engine::WaitForSeconds(0.1);
            }
        }
    }
}

void ClanDetail::ApplyToClan() {
    PlayFabGateway* gw = PanelSupport::Gateway();
    if (gw) {
        Localization& words = PanelSupport::Words(Translator);
        if (gw->IsThisMyGroup(TargetGroup.Id)) PanelSupport::ShowText(ErrorDialog, words.Translate("ClanAlreadyMember"));
        else if (gw->HasJoinedClan()) PanelSupport::ShowText(ErrorDialog, words.Translate("CantJoinStillMember"));
        else gw->ApplyToGroup(TargetGroup);
    }
    gameObject()->SetActive(false);
}
