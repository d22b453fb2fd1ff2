/*
 * Fills one member's row and keeps the actor number, id and level, so that the button calls can
 * later hand them to the lobby panel or the profile panel. Awake looks both panels up once, and an
 * empty reference turns the matching call into a no-op. Initialize has to run before Start, which
 * compares OwnerId with the local player.
 */
#include "lobby/PlayerListEntry.h"

#include "core/constants/LobbyVar.h"
#include "core/presentation/ImageManager.h"
#include "economy/ProfilePanelOperations.h"
#include "lobby/LobbyMainPanel.h"
#include "platform/engine/GameObject.h"
#include "platform/net/Client.h"
#include "platform/ui/UI.h"

void PlayerListEntry::Awake() {
    ProfilePanelOpr = engine::Ref<economy::ProfilePanelOperations>(
        engine::GameObject::FindObjectOfType<economy::ProfilePanelOperations>(true));
    MainPanel = engine::Ref<LobbyMainPanel>(LobbyMainPanel::Instance());
}

void PlayerListEntry::Start() {
    net::Client& c = net::Client::Get();
    if (c.InRoom() && OwnerId == c.LocalPlayer().ActorNumber)
        c.SetLocalPlayerProperties({{LobbyVar::PLAYER_READY, false}});
}

void PlayerListEntry::Initialize(int actorNumber, const std::string& name, const std::string& playerId, int level,
                                 bool vip) {
    // The object's name doubles as storage: OpenProfilePanel reads it back as the player's name.
    gameObject()->name = name;
    if (PlayerNameText) PlayerNameText->SetText(name, true);
    OwnerId = actorNumber;
    PlayFabId = playerId;
    PlayerLevel = level;
    ImageManager& images = MyImageManager ? *MyImageManager : ImageManager::Default();
    // No id (a member from an old client): the bot picture.
    if (ProfileImage) images.UpdateProfilePic(ProfileImage.get(), PlayFabId);
    if (Rank) images.DrawRank(Rank.get(), level, vip);
    // A repeated Initialize hides the button again, so EnableKickButton has to follow it.
    if (KickButton) KickButton->gameObject()->SetActive(false);
}

void PlayerListEntry::EnableKickButton() {
    if (KickButton) KickButton->gameObject()->SetActive(true);
}

void PlayerListEntry::KickUser() {
    if (MainPanel) MainPanel->KickUser(OwnerId);
}

void PlayerListEntry::OpenProfilePanel() {
    if (ProfilePanelOpr) ProfilePanelOpr->OpenPanelLobby(gameObject()->name, PlayFabId, PlayerLevel);
}
