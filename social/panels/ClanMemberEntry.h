#pragma once
// One member row of a clan list: role text and mark; rows of the own clan open the member card.
#include <string>

#include "platform/engine/Object.h"
#include "social/panels/ClanEntryBase.h"

namespace engine {
class GameObject;
}

class ClanMemberEntry : public engine::Cloneable<ClanMemberEntry, ClanEntryBase> {
public:
    engine::Ref<ui::Text> SubNameValue;  // the role
    engine::Ref<engine::GameObject> LeaderIcon, AdminIcon;
    std::string MyRole;
    bool MyClan = false;

    void Initialize(const std::string& PlayFabId, const std::string& title_id, const std::string& role, bool my_clan,
                    const std::string& search_criteria);
    void OnProfileClicked();
};
