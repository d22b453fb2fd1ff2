#pragma once
// Another clan's detail view: name, description, member count and members by role, with an apply
// button. The profile card sets the clan and switches the view on.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "backend/PlayFabGateway.h"
#include "platform/engine/Component.h"
#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"
#include "social/panels/PanelSupport.h"

class Localization;
namespace ui {
class NotificationDialog;
class Text;
}  // namespace ui

class ClanDetail : public engine::Cloneable<ClanDetail> {
public:
    using Json = nlohmann::json;

    Localization* Translator = nullptr;  // null: the app's translation asset
    engine::Ref<ui::NotificationDialog> ErrorDialog;
    engine::Ref<engine::GameObject> RoomListPanel;
    RowTemplate ClanMemberPrefab;
    engine::Ref<engine::GameObject> DetailPanel;
    engine::Ref<engine::GameObject> LoadingSpinner;
    engine::Ref<engine::GameObject> MembersParent;
    engine::Ref<ui::Text> GroupName, Description, NumberOfMembers;

    PlayFabGateway::EntityKey TargetGroup;
    engine::RoutineHandle DisplayMemberCo;

    void SetGroup(const PlayFabGateway::EntityKey& group, const std::string& group_name);
    void OnEnable() override;
    void OnDisable() override;
    void GroupMetadataCallback(const std::string& desc, int min_level);
    void ListMembersCallback(const std::vector<Json>& items);
    void ApplyToClan();

private:
    engine::Routine DisplayMembers(std::vector<Json> items);
    int asked_ = 0;  // the showing the answers belong to
};
