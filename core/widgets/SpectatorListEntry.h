#pragma once
// One row of the table's watcher list; a click opens the watcher's profile card.
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Object.h"

class ImageManager;
class ProfilePanelOperations;
namespace ui {
class Image;
class Text;
}  // namespace ui

class SpectatorListEntry : public engine::Cloneable<SpectatorListEntry> {
public:
    ImageManager* MyImageManager = nullptr;  // null: the app's image asset
    engine::Ref<ui::Text> PlayerNameText;
    engine::Ref<ui::Image> ProfileImage;
    std::string PlayFabID;
    int PlayerLevel = 0;
    // Found in the scene on creation when not set.
    engine::Ref<ProfilePanelOperations> ProfilePanelOpr;

    // order (the member's place in the room) is not used.
    void Initialize(const std::string& name, int order, const std::string& player_id, int level);
    void OpenProfilePanel();

    void Awake() override;
};
