#pragma once
// What the clan panels' member rows and application rows share: the player's picture and profile
// asked for once the row comes into view, then name, trophies, level, rank and tier, and the
// name search that removes a row whose name does not match.
#include <string>

#include <nlohmann/json.hpp>

#include "platform/engine/Component.h"
#include "platform/engine/Object.h"

class ImageManager;
class Localization;
namespace ui {
class CanvasGroup;
class Image;
class Text;
}  // namespace ui

class ClanEntryBase : public engine::Component {
public:
    Localization* Translator = nullptr;      // null: the app's translation asset
    ImageManager* MyImageManager = nullptr;  // null: the app's image asset
    engine::Ref<ui::CanvasGroup> All;
    engine::Ref<ui::Image> ProfilePic, TierIcon, Rank;
    engine::Ref<ui::Text> NameValue, StatValue, LevelValue;

    int Level = 0;
    std::string MyPlayFabId;
    std::string MyTitlePlayerId;
    bool Visible = false;
    bool VIP = false;
    std::string SearchCriteria;

    // The gateway's answer with the player's combined profile.
    void PlayerInfoCallback(const nlohmann::json& result);
    bool MatchSearch(const std::string* name) const;
    // Details are asked for the first time the row is in view.
    void Update() override;

protected:
    void Keep(const std::string& player_id, const std::string& title_id, const std::string& search);
};
