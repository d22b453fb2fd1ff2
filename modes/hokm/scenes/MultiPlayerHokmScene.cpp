/*
 * Builds the online Hokm table in one pass: the shared table base, the online table with its
 * states, turn timer and session, then the widgets, the room panels and the wiring. Later steps
 * use what earlier ones returned, so the order matters: the seats need the canvas and the game,
 * the seat marks need the timer and the session, and the table starts last. What has to be found
 * again later is kept on the root in MultiPlayerSceneParts.
 */
#include "modes/hokm/scenes/MultiPlayerHokmScene.h"

#include <string>

#include "core/animation/HokmCardAnimator.h"
#include "core/online/StateManager.h"
#include "core/online/TimeManager.h"
#include "modes/hokm/HokmDataManager.h"
#include "modes/hokm/HokmRuleBasedPlayer.h"
#include "modes/hokm/MultiplayerGame.h"
#include "modes/hokm/scenes/HokmTablePanels.h"
#include "modes/session/Netcode.h"
#include "modes/session/panels/RoomPanels.h"
#include "modes/session/panels/TableWiring.h"
#include "platform/engine/App.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/UI.h"

namespace Hokm {

namespace {

using namespace table;

// The settings panel has a title, and the top right corner holds more.
TableScene::RoomLayout HokmRoomLayout() {
    // Fields not set here keep the defaults of RoomLayout.
    TableScene::RoomLayout l;
    l.topButtonsY = -140;
    l.settingsTitle = "Settings";
    l.exitMessagePos = {0, -70};
    l.exitMessageSize = {400, 40};
    l.exitMessageFont = 20;
    l.exitPos = {95, 40};
    l.closePos = {-95, 40};
    l.sideButtonSize = {170, 56};
    l.exitText = "Leave table";
    l.giveUpAnchor = {0.5f, 0.5f};
    l.giveUpPos = {0, 0};
    l.watchersY = -200;
    return l;
}

}  // namespace


void BuildMultiPlayerScene(engine::App&) {
    auto* parts = TableScene::CreateSceneRoot<MultiPlayerSceneParts>(MultiPlayerSceneName);
    engine::GameObject* root = parts->gameObject();
    const TableBase base = BuildTableBase(root);
    engine::GameObject* canvas = base.canvas;

    const auto online = TableScene::CreateOnlineTable<MultiplayerGame>(root, base.data, base.bot);
    auto [game, states, timer, session] = online;
    // The seat buttons hold this reference and test it, so a click after the table is gone does
    // nothing.
    engine::Ref<MultiplayerGame> table(game);
    AttachTableBase(game, base, root);

    // ---- widgets ----
    const std::array<Seat, 4> seats = BuildSeats(canvas, game, base.animator);
    auto* indicators = engine::GameObject::Create("ConnectionStatus", canvas);
    for (int i = 0; i < 4; ++i) {
        auto* seatButton = seats[i].picture->AddComponent<ui::Button>();
        seatButton->onClick.Add([table, i] {
            if (table) table->ClickOnPosition(i);
        });
        parts->seatButtons[i] = seatButton;
        TableScene::SeatMarkPlaces at;
        at.parent = seats[i].panel;
        at.anchor = kSeatAnchor[i];
        // Offset from the seat's own position: seat 0 at (90, 90) gets its light at (34, 154).
        at.light = {kSeatPos[i].x - 56, kSeatPos[i].y + 64};
        at.giveUpAnchor = {1, 1};
        at.giveUp = {-10, -10};
        at.giveUpSize = {36, 30};
        at.barAnchor = {0.5f, 0};
        at.bar = {0, -8};
        at.barWidth = 120;
        at.waitingAnchor = {0.5f, 1};
        at.waiting = {0, 60};
        game->GiveUpSign[i] = TableScene::AddSeatMarks(i, indicators, at, timer, session).giveUp;
    }
    BuildTableSigns(canvas, game, base.animator);
    BuildLastTrickButton(canvas, game);
    const std::array<ui::Button*, 4> suits = BuildTrumpChooser(canvas, game);
    BuildScoreWindow(canvas, game);

    auto* templates = engine::GameObject::Create("Templates", root);
    // Inactive, so what is parented here stays out of the running scene.
    templates->SetActive(false);
    const TableScene::RoomPanels room =
        TableScene::BuildRoomPanels(canvas, templates, game, timer, session, kStyle, HokmRoomLayout());
    game->MyMessageManager = room.chat;
    BuildDialogs(canvas, game);
    // The chat shares the table's error dialog, so this has to follow BuildDialogs.
    room.chat->ErrorDialog = game->ErrorDialog;

    // ---- scene wiring ----
    TableScene::WireTable(game, base.animator, base.bot);

    parts->game = game;
    parts->KeepTable(base, *game, suits);
    parts->KeepRoom(states, timer, session, room);

    FitTable(root, game, base, seats);
    // The animator's object has been inactive since BuildTableBase; it is handed over last, when
    // wiring and fitting are done.
    TableScene::StartTable(base.animGo, game);
}

void RegisterMultiPlayerScene(engine::App& app) {
    app.RegisterScene(MultiPlayerSceneName, [](engine::App& a) { BuildMultiPlayerScene(a); });
}

}  // namespace Hokm
