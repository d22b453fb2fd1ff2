#pragma once
// The scene loader: a long-lived object (kept across scene loads) that changes scenes behind a
// full-screen fade. The first one created becomes main(); a later one destroys its own object.
// Build it on an inactive object, set the transitions, then activate it.
#include <array>
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"

namespace ui {
class Animator;
class Image;
class Text;
}  // namespace ui

class LevelLoader : public engine::Component {
public:
    static constexpr float FadeSeconds = 2;
    // The online game scene loads this long after its start, so the battle screen is seen.
    static constexpr float MultiPlayerDelaySeconds = 3.5f;

    // Per app: the loader, null when none exists.
    static LevelLoader* main();

    // Full-screen fade: "FadeOut" covers the screen, "FadeIn" uncovers it.
    engine::Ref<ui::Animator> FadeTransition;
    // The pre-game battle screen: "FadeOut" shows it, "FadeIn" hides it.
    engine::Ref<ui::Animator> BattleTransition;
    // The battle screen's seats 0 to 3.
    std::array<engine::Ref<ui::Image>, 4> PlayerImages{};
    std::array<engine::Ref<ui::Text>, 4> PlayerNames{};
    std::array<engine::Ref<ui::Image>, 4> Rank{};
    // A local scene load is running.
    bool Loading = false;

    // Stops all music and, unless a load is running, fades over to "Lobby".
    void LoadMenu();
    // Fades over to a single-player table scene.
    void LoadSinglePlayer(const std::string& scene);
    // Hides the battle screen.
    void UnLoadMultiPlayer();
    // The room's master asks the networking service to load an online game scene, which every
    // member that follows scenes loads too: after the battle screen's delay, or at once.
    void LoadMultiPlayerWithDelay(const std::string& scene);
    void LoadMultiPlayerWithNoDelay(const std::string& scene);
    // Shows the battle screen with the room's seated players; empty seats read "Bot".
    void BattleAnimation();

    // Back to the lobby through the loader; without one the lobby is loaded at once when the app
    // has it (a table scene opened on its own), else a warning.
    static void ReturnToLobby();

    void Awake() override;
    void OnDestroy() override;

private:
    engine::Routine LoadLocal(std::string scene);
    engine::Routine LoadNetworked(std::string scene);
};
