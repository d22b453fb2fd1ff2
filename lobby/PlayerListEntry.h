#pragma once
// One member in a lobby table's list: name, picture (opens the profile card), rank badge and,
// for the table's master, a kick button.
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Object.h"

class ImageManager;
class LobbyMainPanel;
namespace economy {
class ProfilePanelOperations;
}
namespace ui {
class Button;
class Image;
class Text;
}  // namespace ui

class PlayerListEntry : public engine::Component {
public:
    ImageManager* MyImageManager = nullptr;  // null: the app's image asset
    engine::Ref<ui::Text> PlayerNameText;
    engine::Ref<ui::Image> ProfileImage;
    engine::Ref<ui::Button> KickButton;
    engine::Ref<ui::Image> Rank;
    int OwnerId = 0;  // actor number
    engine::Ref<economy::ProfilePanelOperations> ProfilePanelOpr;
    engine::Ref<LobbyMainPanel> MainPanel;
    std::string PlayFabId;
    int PlayerLevel = 0;

    void Initialize(int actorNumber, const std::string& name, const std::string& playerId, int level, bool vip);
    void EnableKickButton();
    void KickUser();
    void OpenProfilePanel();

    void Awake() override;
    // The own entry starts its member not ready.
    void Start() override;
};
