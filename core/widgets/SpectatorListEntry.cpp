/*
 * Fills one row of the watcher list and opens the profile card from what the row holds. Initialize
 * has to run before OpenProfilePanel, which uses the stored id and level and reads the name back
 * from the text widget.
 */
#include "core/widgets/SpectatorListEntry.h"

#include "core/presentation/ImageManager.h"
#include "core/services/ProfilePanelOperations.h"
#include "core/widgets/OwnWidget.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/widgets/Image.h"
#include "platform/ui/widgets/Text.h"

void SpectatorListEntry::Awake() {
    if (!ProfilePanelOpr) ProfilePanelOpr = engine::GameObject::FindObjectOfType<ProfilePanelOperations>(true);
}

void SpectatorListEntry::Initialize(const std::string& name, int /*order*/, const std::string& player_id, int level) {
    // Must come before the writes below, or a copied row would put its name and picture into the
    // template's widgets.
    widgets::KeepOwn(PlayerNameText, gameObject());
    widgets::KeepOwn(ProfileImage, gameObject());
    PlayFabID = player_id;
    PlayerLevel = level;
    if (PlayerNameText) PlayerNameText->text = name;
    ImageManager& images = MyImageManager ? *MyImageManager : ImageManager::Default();
    if (ProfileImage) images.UpdateProfilePic(ProfileImage.get(), player_id);
}

void SpectatorListEntry::OpenProfilePanel() {
    if (!ProfilePanelOpr) return;
    ProfilePanelOpr->OpenPanelGame(-1, PlayerNameText ? PlayerNameText->text : std::string(), PlayFabID, PlayerLevel);
}
