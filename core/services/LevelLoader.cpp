/*
 * Changes scenes either locally, with a timed fade run as a coroutine, or through the network
 * client, and fills the battle screen from the room's player list. The current loader is held in
 * the app's statics: Awake claims that place and OnDestroy gives it up. ReturnToLobby uses that
 * loader if there is one and otherwise loads the scene directly, without a fade.
 */
#include "core/services/LevelLoader.h"

#include "core/constants/PhotonVar.h"
#include "core/online/RoomProperty.h"
#include "core/presentation/AudioManger.h"
#include "core/presentation/ImageManager.h"
#include "platform/net/Client.h"
#include "platform/ui/widgets/Image.h"
#include "platform/ui/widgets/Text.h"
#include "platform/engine/App.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/ui/animation/Animator.h"

namespace {
struct LoaderStatics {
    LevelLoader* main = nullptr;
};
LoaderStatics& S() { return engine::App::Current().Statics<LoaderStatics>(); }
}  // namespace

LevelLoader* LevelLoader::main() { return S().main; }

void LevelLoader::Awake() {
    auto& s = S();
    // A second loader destroys its object and returns before it can replace the first or be kept
    // across scenes.
    if (s.main && s.main != this) {
        engine::GameObject::Destroy(gameObject());
        return;
    }
    s.main = this;
    engine::GameObject::DontDestroyOnLoad(gameObject());
}

void LevelLoader::OnDestroy() {
    // The app may already be gone when this runs, hence the lookup that can give null.
    if (engine::App* app = engine::App::CurrentOrNull()) {
        auto& s = app->Statics<LoaderStatics>();
        // A duplicate that destroys itself must not clear the entry of the loader in use.
        if (s.main == this) s.main = nullptr;
    }
}

void LevelLoader::LoadMenu() {
    // Comes before the Loading test, so the music stops even when a load is already under way.
    if (AudioManger* audio = AudioManger::instance()) audio->StopAllMusics();
    if (Loading) return;
    LoadSinglePlayer("Lobby");
}

void LevelLoader::LoadSinglePlayer(const std::string& scene) {
    // Started on the loader itself, so the wait survives the scene it leaves.
    StartCoroutine(LoadLocal(scene));
}

// The scene name is taken by value because the coroutine reads it after the wait, when the
// caller's string may be gone.
engine::Routine LevelLoader::LoadLocal(std::string scene) {
    Loading = true;
    engine::Debug::Log("FadingOutLevel for " + scene);
    if (FadeTransition) FadeTransition->SetTrigger("FadeOut");
    // The scene is swapped after this wait, so the fade has time to cover the screen. Loading
    // stays true from before the wait until the fade-in is triggered.
    co_await engine::WaitForSeconds(FadeSeconds);
    engine::App::Current().LoadScene(scene);
    engine::Debug::Log("FadingInLevel for " + scene);
    if (FadeTransition) FadeTransition->SetTrigger("FadeIn");
    Loading = false;
}

void LevelLoader::UnLoadMultiPlayer() {
    if (!BattleTransition) return;
    // Clears the opposite trigger first, so that a FadeOut still pending can't compete with the
    // FadeIn; BattleAnimation does the reverse.
    BattleTransition->ResetTrigger("FadeOut");
    BattleTransition->SetTrigger("FadeIn");
}

void LevelLoader::LoadMultiPlayerWithDelay(const std::string& scene) {
    engine::Debug::Log("GameCoroutineFadeIn");
    StartCoroutine(LoadNetworked(scene));
}

void LevelLoader::LoadMultiPlayerWithNoDelay(const std::string& scene) { net::Client::Get().LoadLevel(scene); }

engine::Routine LevelLoader::LoadNetworked(std::string scene) {
    co_await engine::WaitForSeconds(MultiPlayerDelaySeconds);
    net::Client::Get().LoadLevel(scene);
}

void LevelLoader::BattleAnimation() {
    if (BattleTransition) {
        BattleTransition->ResetTrigger("FadeIn");
        BattleTransition->SetTrigger("FadeOut");
    }
    ImageManager& images = ImageManager::Default();
    // Every seat is first reset to a bot with rank 0, so seats without a player don't keep details
    // from an earlier match. The player list then overwrites the taken ones.
    for (int s = 0; s < 4; ++s) {
        if (PlayerNames[s]) PlayerNames[s]->text = "Bot";
        if (PlayerImages[s]) images.SetBotPicture(PlayerImages[s].get());
        if (Rank[s]) images.DrawRank(Rank[s].get(), 0, false);
    }
    for (const net::Player& p : net::Client::Get().PlayerList()) {
        const std::optional<int> seat = RoomProperty::ReadSeat(p.CustomProperties, PhotonVar::POSITION);
        if (!seat) continue;  // a watcher
        // Used directly as an index into the four-entry arrays, so a seat must be 0 to 3.
        const int s = *seat;
        if (PlayerNames[s]) PlayerNames[s]->text = p.NickName;
        // A player without these properties is drawn with level 0 and no VIP mark.
        if (Rank[s])
            images.DrawRank(Rank[s].get(), RoomProperty::ReadLevel(p.CustomProperties, PhotonVar::PlayerLevel).value_or(0),
                            RoomProperty::ReadBool(p.CustomProperties, PhotonVar::VIP).value_or(false));
        if (PlayerImages[s])
            images.UpdateProfilePic(PlayerImages[s].get(),
                                    RoomProperty::ReadString(p.CustomProperties, PhotonVar::PlayerID).value_or(""));
    }
}

void LevelLoader::ReturnToLobby() {
    // With a loader present the call ends here, even if LoadMenu starts nothing because a load is
    // running.
    if (LevelLoader* loader = main()) {
        loader->LoadMenu();
        return;
    }
    engine::App& app = engine::App::Current();
    if (AudioManger* audio = AudioManger::instance()) audio->StopAllMusics();
    if (app.HasScene("Lobby")) app.LoadScene("Lobby");
    else engine::Debug::LogWarning("No scene loader and no \"Lobby\" scene: staying on the table");
}
