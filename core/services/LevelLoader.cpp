#include "core/services/LevelLoader.h"

#include "core/presentation/AudioManger.h"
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
    if (s.main && s.main != this) {
        engine::GameObject::Destroy(gameObject());
        return;
    }
    s.main = this;
    engine::GameObject::DontDestroyOnLoad(gameObject());
}

void LevelLoader::OnDestroy() {
    if (engine::App* app = engine::App::CurrentOrNull()) {
        auto& s = app->Statics<LoaderStatics>();
        if (s.main == this) s.main = nullptr;
    }
}

void LevelLoader::LoadMenu() {
    if (AudioManger* audio = AudioManger::instance()) audio->StopAllMusics();
    if (Loading) return;
    LoadSinglePlayer("Lobby");
}

void LevelLoader::LoadSinglePlayer(const std::string& scene) {
    // Started on the loader itself, so the wait survives the scene it leaves.
    StartCoroutine(LoadLocal(scene));
}

engine::Routine LevelLoader::LoadLocal(std::string scene) {
    Loading = true;
    engine::Debug::Log("FadingOutLevel for " + scene);
    if (FadeTransition) FadeTransition->SetTrigger("FadeOut");
    co_await engine::WaitForSeconds(FadeSeconds);
    engine::App::Current().LoadScene(scene);
    engine::Debug::Log("FadingInLevel for " + scene);
    if (FadeTransition) FadeTransition->SetTrigger("FadeIn");
    Loading = false;
}

void LevelLoader::UnLoadMultiPlayer() {
    if (!BattleTransition) return;
    BattleTransition->ResetTrigger("FadeOut");
    BattleTransition->SetTrigger("FadeIn");
}

void LevelLoader::ReturnToLobby() {
    if (LevelLoader* loader = main()) {
        loader->LoadMenu();
        return;
    }
    engine::App& app = engine::App::Current();
    if (AudioManger* audio = AudioManger::instance()) audio->StopAllMusics();
    if (app.HasScene("Lobby")) app.LoadScene("Lobby");
    else engine::Debug::LogWarning("No scene loader and no \"Lobby\" scene: staying on the table");
}
