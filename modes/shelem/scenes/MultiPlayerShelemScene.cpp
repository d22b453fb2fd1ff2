/*
 * Builds the online Shelem table in code and registers it as a scene. The shared table base comes
 * first, then the online game with its snapshot queue, timer and session, then the widgets, which
 * take pointers to these objects. The parts object on the scene root keeps references to what was
 * built, and the table is started last, once the wiring and layout are done.
 */
#include "modes/shelem/scenes/MultiPlayerShelemScene.h"

#include <string>
#include <vector>

#include "core/animation/CardAnimator.h"
#include "core/diagnostics/NetworkStats.h"
#include "core/online/StateManager.h"
#include "core/online/TimeManager.h"
#include "modes/session/Netcode.h"
#include "modes/session/panels/RoomPanels.h"
#include "modes/session/panels/TableWiring.h"
#include "modes/shelem/MultiplayerBidding.h"
#include "modes/shelem/MultiplayerGame.h"
#include "modes/shelem/RuleBasedReader.h"
#include "modes/shelem/ShelemDataManager.h"
#include "modes/shelem/ShelemRuleBasedPlayer.h"
#include "modes/shelem/scenes/ShelemTablePanels.h"
#include "platform/engine/App.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/UI.h"

namespace Shelem {

namespace {

using engine::GameObject;
using namespace table;

}  // namespace


void BuildMultiPlayerScene(engine::App&) {
    auto* parts = TableScene::CreateSceneRoot<MultiPlayerSceneParts>(MultiPlayerSceneName);
    GameObject* root = parts->gameObject();
    const TableBase base = BuildTableBase(root);

    // ---- the table, its snapshot queue, turn timer and room session ----
    const auto online = TableScene::CreateOnlineTable<MultiplayerGame>(root, base.data, base.bot);
    auto [game, states, timer, session] = online;
    game->ShelemStat = game->gameObject()->AddComponent<NetworkStats>();
    engine::Ref<MultiplayerGame> g(game);
    AttachTableBase(game, base, root);
    engine::Ref<RuleBasedReader> readerRef(base.reader);
    // The timer asks the bot reader for discards through this callback. The Ref is tested at call
    // time, so without a reader the timer gets an empty list.
    timer->MyRuleBasedReader = [readerRef](GameMode mode) {
        return readerRef ? readerRef->RequestDiscard(mode) : std::vector<std::uint8_t>{};
    };

    // ---- widgets ----
    GameObject* canvas = GameObject::Create("Canvas", root);
    auto* bidding = GameObject::Create("Bidding", canvas)->AddComponent<MultiplayerBidding>();
    bidding->game = game;
    bidding->MyTimeManager = timer;
    game->bidding = bidding;

    const SeatIconLayout& seatsLayout = SeatsFor(false, true);
    SeatRects seatRects;
    // The bidding object must exist by now, since the icons are built with it. The loop below adds
    // the seat marks' rectangles to seatRects, and FitTable receives the completed set.
    const std::array<GameObject*, 4> icons = BuildSeatIcons(canvas, game, bidding, base.animator, seatsLayout, seatRects);
    GameObject* indicators = GameObject::Create("ConnectionStatus", canvas);
    for (int i = 0; i < 4; ++i) {
        // A click on a seat: a watcher's seat request or a profile.
        auto* seatButton = icons[i]->AddComponent<ui::Button>();
        // Capturing i by value ties each button to its own seat, and the Ref lets a click do
        // nothing when the game is gone.
        seatButton->onClick.Add([g, i] {
            if (g) g->ClickOnPosition(i);
        });
        parts->seatButtons[i] = seatButton;
        const auto [anchor, p] = seatsLayout.icons[i];
        TableScene::SeatMarkPlaces at;
        at.parent = canvas;
        // All marks share the icon's anchor, so the offsets below are measured from the icon
        // itself. For an icon at x = 100 the light sits at 52 and the give-up sign at 148.
        at.anchor = at.giveUpAnchor = at.barAnchor = at.waitingAnchor = anchor;
        at.light = {p.x - 48, p.y + 48};
        at.giveUp = {p.x + 48, p.y + 48};
        at.giveUpSize = {40, 30};
        at.bar = {p.x, p.y - 46};
        at.barWidth = kIconSize;
        at.waiting = {p.x, p.y + 100};
        const TableScene::SeatMarks marks = TableScene::AddSeatMarks(i, indicators, at, timer, session);
        game->GiveUpSign[i] = marks.giveUp;
        auto rectOf = [](engine::GameObject* go) { return go ? go->GetComponent<ui::RectTransform>() : nullptr; };
        seatRects[i][kLight] = rectOf(marks.light->gameObject());
        seatRects[i][kGiveUp] = rectOf(marks.giveUp);
        // The bar is read back from the timer after AddSeatMarks has run, and a seat without one
        // gets a null rectangle.
        seatRects[i][kBar] = rectOf(timer->TimeBar[i] ? timer->TimeBar[i]->gameObject() : nullptr);
        seatRects[i][kWaiting] = rectOf(session->WaitingListPositions[i].get());
    }
    BuildScoreBoard(canvas, game, -120, -70);
    BuildDiscardButton(canvas, game, false);
    const ModeButtons modes = BuildModeChooser(canvas, game);
    const BidButtons bids = BuildBiddingTools(canvas, base.templates, bidding, kStyle.fill);
    BuildLastTrickButton(canvas, game);
    const TableScene::RoomPanels room =
        TableScene::BuildRoomPanels(canvas, base.templates, game, timer, session, kStyle, TableScene::RoomLayout{});
    BuildDialogs(canvas, game);
    // This must follow BuildDialogs, because the chat copies the game's ErrorDialog reference as
    // it stands at this point.
    room.chat->ErrorDialog = game->ErrorDialog;
    BuildScoreWindow(canvas, game, true);
    BuildSummaryAndCelebration(canvas, base.templates, game);

    // ---- scene wiring ----
    WireTable(game, base.animator, base.reader, base.bot);

    parts->game = game;
    parts->bidding = bidding;
    parts->KeepTable(base, *game, modes, bids);
    parts->KeepRoom(states, timer, session, room);

    // Fitting needs the rectangles of all four seats and the finished canvas, so it stays after
    // the widgets and before the start.
    FitTable(root, canvas, game, base, seatRects, true);
    TableScene::StartTable(base.animGo, game);
}

void RegisterMultiPlayerScene(engine::App& app) {
    // Registration only stores the builder under the scene's name; no object is created until the
    // app runs it.
    app.RegisterScene(MultiPlayerSceneName, [](engine::App& a) { BuildMultiPlayerScene(a); });
}

}  // namespace Shelem
