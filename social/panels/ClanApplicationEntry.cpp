#include "social/panels/ClanApplicationEntry.h"

#include "core/presentation/Localization.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/ui/kit/NotificationDialog.h"
#include "platform/ui/widgets/Button.h"
#include "social/panels/ClanProfile.h"
#include "social/panels/PanelSupport.h"

void ClanApplicationEntry::Initialize(const std::string& PlayFabId, const std::string& title_id,
                                      ui::NotificationDialog* error_dialog, const std::string& search_criteria) {
    Keep(PlayFabId, title_id, search_criteria);
    ErrorDialog = error_dialog;
    PlayFabGateway* gw = PanelSupport::Gateway();
    const bool decides = !(gw && gw->IsMember());
    if (AcceptButton) AcceptButton->gameObject()->SetActive(decides);
    if (RejectButton) RejectButton->gameObject()->SetActive(decides);
}

void ClanApplicationEntry::OnProfileClicked() {
    engine::GameObject* go = engine::GameObject::Find("ClanProfilePanel");
    ClanProfile* card = go ? go->GetComponent<ClanProfile>() : nullptr;
    if (!card) return;
    card->OpenPanelClan();
    card->ShowPlayerInfo(gameObject()->name, MyPlayFabId, MyTitlePlayerId, Level, VIP, "", false);
}

void ClanApplicationEntry::AcceptApplication() {
    PlayFabGateway* gw = PanelSupport::Gateway();
    if (!gw) return;
    engine::Ref<ClanApplicationEntry> self(this);
    gw->ListMembership(MyTitlePlayerId, PlayFabGateway::MembershipAnswer(
                                            [self](const std::string& p, const PlayFabGateway::EntityKey& g,
                                                   const std::string& n, const std::string& r) {
                                                if (self) self->CheckMembershipCallback(p, g, n, r);
                                            }));
}

void ClanApplicationEntry::CheckMembershipCallback(const std::string&, const PlayFabGateway::EntityKey& group,
                                                   const std::string&, const std::string&) {
    PlayFabGateway* gw = PanelSupport::Gateway();
    if (!gw || !gw->HasJoinedClan()) return;
    Localization& words = PanelSupport::Words(Translator);
    if (!group.Id.empty() && gw->IsThisMyGroup(group.Id)) {
        PanelSupport::ShowText(ErrorDialog, words.Translate("ClanSuccessfullyAccepted"));
    } else if (!group.Id.empty()) {
        PanelSupport::ShowText(ErrorDialog, words.Translate("MemberOfAnotherClan"));
        gw->RemoveGroupApplication(MyTitlePlayerId, false);
    } else {
        gw->AcceptGroupApplication({MyTitlePlayerId, MyPlayFabId, Level, gameObject()->name});
    }
    gameObject()->SetActive(false);
}

void ClanApplicationEntry::RejectApplication() {
    if (PlayFabGateway* gw = PanelSupport::Gateway()) gw->RemoveGroupApplication(MyTitlePlayerId, true);
    gameObject()->SetActive(false);
}
