/*
 * Puts off loading a tile's picture until the tile is in view: Initialize stores the id, Update
 * waits for the row to be seen and requests the picture once, and both taps pass the id to
 * AdminOperations.
 */
#include "social/panels/ProfilePictureJudge.h"

#include "core/presentation/ImageManager.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/widgets/Text.h"
#include "social/panels/AdminOperations.h"
#include "social/panels/PanelSupport.h"

void ProfilePictureJudge::Initialize(const std::string& player_id, const std::string& player_name) {
    PlayfabID = player_id;
    // The object's name is also where Click reads the player's name from, so renaming the object
    // changes the detail view's title argument.
    gameObject()->name = player_name;
    if (NameText) NameText->SetText(player_name, true);
}

void ProfilePictureJudge::Update() {
    // Visible acts as a latch that ends the per-frame check; an empty id keeps the tile waiting
    // for Initialize.
    if (Visible || PlayfabID.empty() || !PanelSupport::RowInView(gameObject())) return;
    Visible = true;
    if (Picture) (MyImageManager ? *MyImageManager : ImageManager::Default()).UpdateProfilePic(Picture.get(), PlayfabID);
}

void ProfilePictureJudge::Click() {
    if (AdminOperations* screen = AdminOperations::instance()) screen->ShowDetailView(PlayfabID, gameObject()->name);
}

void ProfilePictureJudge::RejectProfilePicture() {
    if (AdminOperations* screen = AdminOperations::instance()) screen->Decide(PlayfabID, "R");
}
