/*
 * Builds the single-player table from the shared panels and registers the builder under the
 * scene's name. The world base comes first, then the table object, then the widgets on one canvas,
 * each handed the table or the bidding it works with. Only after that are the bots wired, the
 * references kept on the root, the seats fitted to the window and the table started. The order
 * matters, since later steps use the pointers and seat widgets that earlier ones return.
 */
#include "modes/shelem/scenes/SinglePlayerShelemScene.h"

#include <string>

#include "core/animation/CardAnimator.h"
#include "core/seats/CardPlayer.h"
#include "modes/shelem/Bidding.h"
#include "modes/shelem/RuleBasedReader.h"
#include "modes/shelem/ShelemDataManager.h"
#include "modes/shelem/ShelemGame.h"
#include "modes/shelem/ShelemRuleBasedPlayer.h"
#include "modes/shelem/scenes/ShelemTablePanels.h"
#include "platform/engine/App.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/UI.h"

namespace Shelem {

namespace {

using engine::Color;
using engine::GameObject;
using namespace table;

}  // namespace


void BuildSinglePlayerScene(engine::App&) {
    auto* parts = TableScene::CreateSceneRoot<SinglePlayerSceneParts>(SinglePlayerSceneName);
    GameObject* root = parts->gameObject();
    const TableBase base = BuildTableBase(root);
    auto* game = TableScene::CreateTable<Game>(root);
    AttachTableBase(game, base, root);

    // ---- widgets ----
    GameObject* canvas = GameObject::Create("Canvas", root);
    auto* bidding = GameObject::Create("Bidding", canvas)->AddComponent<Bidding>();
    // The bidding and the table point at each other, and both links stand before the seat icons
    // and bidding tools receive either object.
    bidding->game = game;
    game->bidding = bidding;
    SeatRects seatRects;
    BuildSeatIcons(canvas, game, bidding, base.animator, SeatsFor(false, false), seatRects);
    game->PlayerNames[0]->text = "You";
    game->ProfileImages[0]->SetSprite("Picture/Default");
    BuildScoreBoard(canvas, game, -190, -72);
    BuildDiscardButton(canvas, game, true);
    const ModeButtons modes = BuildModeChooser(canvas, game);
    const BidButtons bids = BuildBiddingTools(canvas, base.templates, bidding, Color(0.95f, 0.95f, 0.9f, 0.9f));

    // Settings: leave or go on.
    GameObject* settings = TableScene::Panel(canvas, "SettingCanvas", {0.5f, 0.5f}, {0, 0}, {420, 240}, kStyle);
    // The click handlers run long after this function returns, so they capture Ref handles and
    // test them before use instead of holding the raw local pointers.
    engine::Ref<GameObject> settingsRef(settings);
    engine::Ref<Game> g(game);
    game->ExitMessage = Label(settings, "ExitMessage", {0.5f, 1}, {0, -50}, {380, 60}, "", 22, kStyle.ink);
    Button(settings, "Exit", {0.5f, 0}, {-90, 50}, {150, 52}, "Exit", [g] {
        if (g) g->OnQuit();
    });
    Button(settings, "Resume", {0.5f, 0}, {90, 50}, {150, 52}, "Resume", [settingsRef] {
        if (settingsRef) settingsRef->SetActive(false);
    });
    // Hidden until SettingButton shows it; Resume hides it again.
    settings->SetActive(false);
    game->SettingCanvas = settings;
    game->SettingButton = Button(canvas, "SettingButton", {1, 1}, {-40, -30}, {60, 44}, "\u2630", [settingsRef] {
                              if (settingsRef) settingsRef->SetActive(true);
                          })->gameObject();
    parts->lastTrickButton = BuildLastTrickButton(canvas, game);

    BuildDialogs(canvas, game);
    parts->okButton = BuildScoreWindow(canvas, game, false);
    BuildSummaryAndCelebration(canvas, base.templates, game);

    // ---- scene wiring ----
    WireTable(game, base.animator, base.reader, base.bot);

    parts->game = game;
    parts->bidding = bidding;
    parts->KeepTable(base, *game, modes, bids);
    parts->lowerButton = bids.lower;
    parts->higherButton = bids.higher;

    // Needs the widgets that BuildSeatIcons stored in seatRects.
    FitTable(root, canvas, game, base, seatRects, false);
    // The animator's object has been inactive since BuildTableBase, so the start waits until the
    // widgets, bots and kept references are in place.
    TableScene::StartTable(base.animGo, game);
    // The seat's name as the round result and the summary tell it.
    if (CardPlayer* me = game->LocalPlayer()) me->PlayerName = game->PlayerNames[0]->text;
}

void RegisterSinglePlayerScene(engine::App& app) {
    app.RegisterScene(SinglePlayerSceneName, [](engine::App& a) { BuildSinglePlayerScene(a); });
}

}  // namespace Shelem
