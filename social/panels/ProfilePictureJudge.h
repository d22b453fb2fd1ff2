#pragma once
// One tile of the picture review: the player's picture, loaded the first time the tile is seen
// in the grid and never again; a tap opens the large view, its own button rejects at once.
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Object.h"

class ImageManager;
namespace ui {
class Image;
class Text;
}  // namespace ui

class ProfilePictureJudge : public engine::Component {
public:
    std::string PlayfabID;
    bool Visible = false;
    ImageManager* MyImageManager = nullptr;  // null: the app's image asset
    engine::Ref<ui::Image> Picture;
    engine::Ref<ui::Text> NameText;  // shows the name; may be unset

    void Initialize(const std::string& player_id, const std::string& player_name);
    void Click();
    void RejectProfilePicture();

    void Update() override;
};
