/*
 * Passes a row's ids and search text to the shared base, then sets the role text and marks. A
 * click hands the stored values to the member card, and only if Initialize was told the row is in
 * the own clan.
 */
#include "social/panels/ClanMemberEntry.h"

#include "social/MessageType.h"
#include "core/presentation/Localization.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/widgets/Text.h"
#include "social/panels/ClanProfile.h"
#include "social/panels/PanelSupport.h"

void ClanMemberEntry::Initialize(const std::string& PlayFabId, const std::string& title_id, const std::string& role,
                                 bool my_clan, const std::string& search_criteria) {
    Keep(PlayFabId, title_id, search_criteria);
    MyRole = role;
    MyClan = my_clan;
    if (SubNameValue) SubNameValue->SetText(PanelSupport::Words(Translator).Translate(role), true);
    PanelSupport::SetActive(LeaderIcon, role == social::Roles::ADMIN_ID);
    PanelSupport::SetActive(AdminIcon, role == social::Roles::OFFICER_ID);
}

void ClanMemberEntry::OnProfileClicked() {
    if (!MyClan) return;
    engine::GameObject* go = engine::GameObject::Find("ClanProfilePanel");
    ClanProfile* card = go ? go->GetComponent<ClanProfile>() : nullptr;
    if (!card) return;
    // Opening comes first: for the viewer's own row ShowPlayerInfo hides the loading mark that
    // this call shows.
    card->OpenPanelClan();
    card->ShowPlayerInfo(gameObject()->name, MyPlayFabId, MyTitlePlayerId, Level, VIP, MyRole, true);
}
