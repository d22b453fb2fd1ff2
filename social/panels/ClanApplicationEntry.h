#pragma once
// One application row of the own clan: accept (once the applicant is known to be in no clan) or
// reject; plain members see the row without the two buttons.
#include <string>

#include "backend/PlayFabGateway.h"
#include "platform/engine/Object.h"
#include "social/panels/ClanEntryBase.h"

namespace ui {
class Button;
class NotificationDialog;
}  // namespace ui

class ClanApplicationEntry : public engine::Cloneable<ClanApplicationEntry, ClanEntryBase> {
public:
    engine::Ref<ui::Button> AcceptButton, RejectButton;
    engine::Ref<ui::NotificationDialog> ErrorDialog;

    void Initialize(const std::string& PlayFabId, const std::string& title_id, ui::NotificationDialog* error_dialog,
                    const std::string& search_criteria);
    void OnProfileClicked();
    void AcceptApplication();
    void CheckMembershipCallback(const std::string& player, const PlayFabGateway::EntityKey& group,
                                 const std::string& group_name, const std::string& role);
    void RejectApplication();
};
