/*
 * Builds the offline Hokm table and returns it. The table base comes first, then the game, the
 * seats and signs that attach to it, a settings panel and the dialogs. Wiring, fitting and
 * starting close the sequence, since they work on the finished parts. Seat 0 is the local player,
 * whose displayed name is also given to the player object at the end.
 */
#include "modes/hokm/scenes/SinglePlayerHokmScene.h"

#include <string>

#include "core/animation/HokmCardAnimator.h"
#include "core/seats/CardPlayer.h"
#include "modes/hokm/HokmDataManager.h"
#include "modes/hokm/HokmGame.h"
#include "modes/hokm/HokmRuleBasedPlayer.h"
#include "modes/hokm/scenes/HokmTablePanels.h"
#include "modes/session/panels/TableWiring.h"
#include "platform/engine/App.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/UI.h"

namespace Hokm {

using namespace table;

Game* BuildSinglePlayerScene(engine::App& app) {
    (void)app;
    ui::SortingLayers::Set({"Default", "Card", "LastCardTrick"});
    auto* root = engine::GameObject::Create(SinglePlayerSceneName);
    const TableBase base = BuildTableBase(root);
    engine::GameObject* canvas = base.canvas;
    auto* game = TableScene::CreateTable<Game>(root);
    AttachTableBase(game, base, root);

    const std::array<Seat, 4> seats = BuildSeats(canvas, game, base.animator);
    // The labels have to exist first, so this follows BuildSeats; the text is read again below for
    // the player's name.
    game->PlayerNames[0]->text = "You";
    game->ProfileImages[0]->SetSprite("Picture/Default");
    BuildTableSigns(canvas, game, base.animator);
    BuildLastTrickButton(canvas, game);
    BuildTrumpChooser(canvas, game);
    BuildScoreWindow(canvas, game);

    // Settings: resume or leave.
    auto* settings = TableScene::Panel(canvas, "SettingCanvas", {0.5f, 0.5f}, {0, 0}, {420, 220}, kStyle);
    Label(settings, "Title", {0.5f, 1}, {0, -30}, {400, 40}, "Settings", 28, kStyle.title, true);
    // Both button handlers test their references, so a click after the panel or the table is gone
    // does nothing.
    engine::Ref<engine::GameObject> settingsRef(settings);
    Button(settings, "Resume", {0.5f, 0.5f}, {-95, -20}, {170, 56}, "Resume", [settingsRef] {
        if (engine::GameObject* s = settingsRef.get()) s->SetActive(false);
    });
    Button(settings, "Exit", {0.5f, 0.5f}, {95, -20}, {170, 56}, "Leave table", [table = engine::Ref<Game>(game)] {
        if (Game* g = table.get()) g->OnQuit();
    });
    // Starts hidden; the game reaches the panel through SettingCanvas.
    settings->SetActive(false);
    game->SettingCanvas = settings;

    BuildDialogs(canvas, game);
    TableScene::WireTable(game, base.animator, base.bot);

    FitTable(root, game, base, seats);
    TableScene::StartTable(base.animGo, game);
    // LocalPlayer can return null, and is asked only after the start.
    if (CardPlayer* me = game->LocalPlayer()) me->PlayerName = game->PlayerNames[0]->text;
    return game;
}

void RegisterSinglePlayerScene(engine::App& app) {
    app.RegisterScene(SinglePlayerSceneName, [](engine::App& a) { BuildSinglePlayerScene(a); });
}

}  // namespace Hokm
