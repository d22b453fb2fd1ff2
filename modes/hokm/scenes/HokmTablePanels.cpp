/*
 * Builds the Hokm table in separate blocks that a scene can combine: base objects, seats, signs
 * and scores, trump chooser, score window and dialogs. The blocks communicate through fields of
 * Game and the animator, so the base comes first and its canvas and animator are passed on to the
 * others. BuildSeats returns the seats that FitTable needs, and BuildTrumpChooser returns the
 * buttons that KeepTable stores. FitTable installs a callback that recalculates seat panels, card
 * anchors, card spacing and background for the screen's shape. Button handlers reach the game
 * through engine::Ref and do nothing when it yields null.
 */
#include "modes/hokm/scenes/HokmTablePanels.h"

#include <array>
#include <string>

#include "core/animation/HokmCardAnimator.h"
#include "core/cards/Card.h"
#include "core/constants/Constants.h"
#include "core/services/ProfilePanelOperations.h"
#include "modes/hokm/HokmDataManager.h"
#include "modes/hokm/HokmGame.h"
#include "modes/hokm/HokmRuleBasedPlayer.h"
#include "core/presentation/Localization.h"
#include "modes/session/panels/ShownWithAny.h"
#include "modes/session/panels/TableWiring.h"
#include "modes/session/panels/TurnMarker.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/UI.h"

namespace Hokm {
namespace table {

namespace {

const engine::Color kInk{1, 1, 1, 1};
const engine::Color kGold{1, 0.85f, 0.35f, 1};

// World layout of the table as the zoomed camera sees a landscape screen.
constexpr std::array<engine::Vec2, 4> kHandCentre{{{0, -7.2f}, {11.4f, 0.5f}, {0, 6.6f}, {-11.4f, 0.5f}}};
// Hand, play and reveal points are only starting values: the callback installed by FitTable
// overwrites them with points worked out from the screen.
constexpr std::array<engine::Vec2, 4> kPlay{{{0, -2.2f}, {3.2f, 0.3f}, {0, 2.8f}, {-3.2f, 0.3f}}};
// FitTable does not move the win points, so these values stay in force for every screen shape.
constexpr std::array<engine::Vec2, 4> kWin{{{0, -12}, {18, 0}, {0, 12}, {-18, 0}}};
constexpr std::array<engine::Vec2, 4> kReveal{{{-5, -4.6f}, {4, -1.5f}, {-5, 4.6f}, {-14, -1.5f}}};
// Entries 0 to 3 double as captions of the suit buttons, so their order must agree with the suit
// number passed to OnNormalModeSelected.
const std::array<std::string, 7> kSigns{"\u2660", "\u2666", "\u2663", "\u2665", "Naras", "Ace Naras", "Saras"};

// The style's background on a rect of the given colour.
ui::Image* Tint(engine::GameObject* go, engine::Color color) {
    // Works on a copy, so the shared kStyle keeps its own fill.
    TableScene::PanelStyle style = kStyle;
    style.fill = color;
    return TableScene::Fill(go, style);
}

}  // namespace

// Objects in one source file are initialised in the order they are defined, so kInk and kGold have
// to stay above this line.
const TableScene::PanelStyle kStyle{{0.05f, 0.12f, 0.08f, 0.92f}, kInk, kGold, "", false};

// Returns with the animator's object still inactive and without a Game. AttachTableBase connects
// the parts to a game, and whoever assembles the table has to activate animGo after the remaining
// animator fields are set.
TableBase BuildTableBase(engine::GameObject* root) {
    auto* camGo = engine::GameObject::Create("Main Camera", root);
    camGo->tag = "MainCamera";
    camGo->transform().SetPosition({0, -1, -24});
    auto* cam = camGo->AddComponent<ui::Camera>();
    cam->orthographic = false;
    cam->backgroundColor = engine::Color(0.02f, 0.2f, 0.1f, 1);

    auto* bg = engine::GameObject::Create("Background", root);
    bg->transform().SetPosition({0, 0, 1});
    auto* background = bg->AddComponent<ui::SpriteRenderer>("Background/0");
    background->size = {60, 34};
    background->sortingOrder = -100;

    // ---- data, cards and the bot ----
    auto* data = engine::GameObject::Create("DataManager", root)->AddComponent<HokmDataManager>();

    auto* animGo = engine::GameObject::Create("CardAnimator", root);
    // Stays off because the seat icons and score boxes are filled in later by BuildSeats and
    // BuildTableSigns.
    animGo->SetActive(false);
    auto* animator = animGo->AddComponent<HokmCardAnimator>();
    animator->BackGround = background;
    // The card template: a card's shape, drawn on the cards' layer.
    auto* cardTemplate = engine::GameObject::Create("CardPrefab", root);
    cardTemplate->SetActive(false);
    auto* cardRenderer = cardTemplate->AddComponent<ui::SpriteRenderer>();
    cardRenderer->size = {1.6f, 2.24f};
    // The layer name has to be known to the UI's sorting layers; this function does not register
    // it.
    cardRenderer->sortingLayerName = "Card";
    cardTemplate->AddComponent<Card>()->spriteRenderer = cardRenderer;
    animator->CardPrefab = cardTemplate;
    // The deck point stays at the world origin, as FitTable leaves StartPosition alone.
    animator->StartPosition = TableScene::Anchor(root, "DeckPosition", {0, 0});
    for (int i = 0; i < 4; ++i) {
        const std::string n = std::to_string(i);
        animator->CardCenterPositions[i] = TableScene::Anchor(root, "HandCentre" + n, kHandCentre[i]);
        animator->PlayPositions[i] = TableScene::Anchor(root, "PlayPosition" + n, kPlay[i]);
        animator->WinPositions[i] = TableScene::Anchor(root, "WinPosition" + n, kWin[i]);
        animator->RevealPositions[i] = TableScene::Anchor(root, "RevealPosition" + n, kReveal[i]);
    }

    auto* bot = engine::GameObject::Create("RuleBasedPlayer", root)->AddComponent<HokmRuleBasedPlayer>();
    bot->DataManager = data;

    // ---- widgets ----
    auto* canvas = engine::GameObject::Create("Canvas", root);
    auto* dim = Rect("DimBackground", canvas, {0.5f, 0.5f}, {0, 0}, {0, 0});
    dim->GetComponent<ui::RectTransform>()->stretch = true;
    // A copy again, as in Tint, changed to half-transparent black for the dim.
    TableScene::PanelStyle dimStyle = kStyle;
    dimStyle.fill = {0, 0, 0, 0.5f};
    TableScene::Fill(dim, dimStyle);
    dim->SetActive(false);
    animator->DimBackground = dim;

    return TableBase{data, animGo, animator, bot, canvas};
}

// Call once per table: each call creates a profile panel and adds another Animator to the canvas.
// It needs a base that BuildTableBase has filled, since the canvas is used without a null check.
void AttachTableBase(Game* game, const TableBase& base, engine::GameObject* root) {
    game->DataManager = base.data;
    game->Animator = base.animator;
    game->MyRuleBasedPlayer = base.bot;
    game->ProfilePanelOpr = ProfilePanelOperations::CreateFor(root);
    game->ScreenAnimation = base.canvas->AddComponent<ui::Animator>();
}

// Fills the per-seat arrays of the game, the animator and the turn marker with one shared index,
// so index i means the same seat in all three. The returned array keeps that order, and FitTable
// relies on it to move the right panel.
std::array<Seat, 4> BuildSeats(engine::GameObject* canvas, Game* game, HokmCardAnimator* animator) {
    std::array<Seat, 4> seats{};
    // One marker on the canvas serves all four seats. It sits there rather than on a ring because
    // the rings are switched off.
    auto* marker = canvas->AddComponent<TableScene::TurnMarker>();
    marker->game = game;
    for (int i = 0; i < 4; ++i) {
        const std::string n = std::to_string(i);
        auto* seat = Rect("Seat" + n, canvas, kSeatAnchor[i], kSeatPos[i], {130, 150});
        game->Players[i] = seat;
        animator->PlayerIcons[i] = seat;
        auto* team = Rect("TeamColor" + n, seat, {0.5f, 0.5f}, {0, 10}, {104, 104});
        game->TeamColor[i] = Tint(team, kInk);
        auto* picture = Rect("Picture" + n, seat, {0.5f, 0.5f}, {0, 10}, {96, 96});
        game->ProfileImages[i] = picture->AddComponent<ui::Image>("Picture/Bot");
        animator->ProfileShadow[i] = game->ProfileImages[i].get();
        game->PlayerNames[i] = Label(seat, "Name" + n, {0.5f, 0}, {0, 8}, {180, 30}, "", 20, kInk);
        // The seat on turn is ringed.
        auto* ring = Rect("TurnRing" + n, seat, {0.5f, 0.5f}, {0, 10}, {124, 124});
        ring->AddComponent<ui::Image>("Ring")->color = kGold;
        ring->SetActive(false);
        marker->rings[i] = ring;
        game->Crowns[i] = Rect("CrownSpot" + n, seat, {0.5f, 1}, {0, 14}, {60, 40});
        seats[i] = Seat{seat, picture};
    }
    return seats;
}

namespace {

// Moves a transform in x and y and keeps its depth, so refitting does not shift cards nearer to or
// farther from the camera. A null transform is skipped.
void SetPoint(engine::Transform* t, engine::Vec2 world) {
    if (t) t->SetPosition({world.x, world.y, t->position().z});
}

}  // namespace

// Sets up the refit and runs it once before returning. Call it after BuildSeats, whose result it
// needs, and after the game's CameraDestination has been set.
TableScene::ScreenFit* FitTable(engine::GameObject* root, Game* game, const TableBase& base,
                                const std::array<Seat, 4>& seats) {
    using engine::Vec2;
    auto* fit = root->AddComponent<TableScene::ScreenFit>();
    fit->canvas = base.canvas->AddComponent<ui::CanvasScaler>();
    // Read once here, so assigning a different CameraDestination to the game later does not reach
    // the fit.
    fit->cameraRest = game->CameraDestination;
    // A seat without a panel leaves an empty Ref, which the callback skips.
    std::array<engine::Ref<ui::RectTransform>, 4> panels{};
    for (int i = 0; i < 4; ++i)
        if (seats[i].panel) panels[i] = seats[i].panel->GetComponent<ui::RectTransform>();
    engine::Ref<Game> g(game);
    engine::Ref<HokmCardAnimator> anim(base.animator);
    // Everything is captured by value because the callback outlives this call, while base and
    // seats are only references to the caller's objects.
    fit->apply = [g, anim, panels](const TableScene::ScreenFit& f) {
        const TableScene::ScreenShape& shape = f.shape();
        for (int i = 0; i < 4; ++i)
            if (ui::RectTransform* rt = panels[i].get())
                rt->anchoredPosition = shape.portrait ? kSeatPosPortrait[i] : kSeatPos[i];
        // Checked after the seat panels are placed, so those still follow the screen when there is
        // no animator.
        HokmCardAnimator* a = anim.get();
        if (!a) return;
        // Points below are in design pixels from the bottom left, with d the screen size and c its
        // centre. On a 1280 by 720 design, c is (640, 360), and the landscape hands of seats 1 and
        // 3 land at (1058, 415) and (222, 415), mirrored about the centre.
        const Vec2 d = shape.design(), c{d.x / 2, d.y / 2};
        std::array<Vec2, 4> hand{}, play{}, reveal{};
        if (shape.portrait) {
            hand = {Vec2{c.x, 130}, Vec2{d.x - 75, c.y + 20}, Vec2{c.x + 110, d.y - 250}, Vec2{75, c.y + 20}};
            play = {Vec2{c.x, c.y - 120}, Vec2{c.x + 120, c.y}, Vec2{c.x, c.y + 120}, Vec2{c.x - 120, c.y}};
            // In portrait the four reveal rows share one x and are stacked by height: seats 0 and
            // 1 at 260 and 140 below the centre, seats 3 and 2 at 80 and 200 above it. Rows of a
            // pair are thus 120 apart.
            reveal = {Vec2{c.x - 190, c.y - 260}, Vec2{c.x - 190, c.y - 140}, Vec2{c.x - 190, c.y + 200},
                      Vec2{c.x - 190, c.y + 80}};
        } else {
            hand = {Vec2{c.x, 132}, Vec2{d.x - 222, c.y + 55}, Vec2{c.x, d.y - 81}, Vec2{222, c.y + 55}};
            play = {Vec2{c.x, c.y - 44}, Vec2{c.x + 117, c.y + 11}, Vec2{c.x, c.y + 147}, Vec2{c.x - 117, c.y + 11}};
            reveal = {Vec2{c.x - 184, c.y - 131}, Vec2{c.x + 147, c.y - 18}, Vec2{c.x - 184, c.y + 206},
                      Vec2{126, c.y - 18}};
        }
        // WorldAt turns each design point into a world point, and SetPoint moves the existing
        // anchor, so the animator's fields keep pointing at the same transforms.
        for (int i = 0; i < 4; ++i) {
            SetPoint(a->CardCenterPositions[i], f.WorldAt(hand[i]));
            SetPoint(a->PlayPositions[i], f.WorldAt(play[i]));
            SetPoint(a->RevealPositions[i], f.WorldAt(reveal[i]));
        }
        const float u = f.UnitsPerDesignPixel();
        // The usable width is the design width less a margin, in world units, capped at 26.
        // Thirteen cards have twelve gaps, hence the division by 12 below. With a 1280 wide
        // landscape design and 0.02 units per pixel the limit is 960 * 0.02 = 19.2 and the spacing
        // 1.6; at the cap of 26 the spacing would be 2.17 and is held to 2.
        a->BoardLimit = std::min(26.0f, (d.x - (shape.portrait ? 130 : 320)) * u);
        // Thirteen cards fit the same width; the table behind the cards covers the whole view.
        Constants::CARD_POSITION_OFFSET_WIDE() = std::min(2.0f, a->BoardLimit / 12);
        // The 1.3 makes the background 30 percent larger than the design area, and it does not
        // shrink below 60 by 34. At 0.04 units per pixel a 1280 by 720 design gives 66.56 by
        // 37.44.
        if (a->BackGround) a->BackGround->size = {std::max(60.0f, d.x * u * 1.3f), std::max(34.0f, d.y * u * 1.3f)};
        // Runs last, so cards are laid out with the new anchors and spacing. The first fit can
        // happen before there is a local player, and then there are no cards to move.
        if (g && g->LocalPlayer()) g->RepositionAllCards();
    };
    // The canvas scaler, camera rest and callback are all set by now, so the first fit has what it
    // needs.
    fit->Fit();
    return fit;
}

// Fills the crown, trump sign, score and waiting fields of the game, and the score fields of the
// animator. The signs and the crown start hidden; the score boxes stay visible with a score of 0.
void BuildTableSigns(engine::GameObject* canvas, Game* game, HokmCardAnimator* animator) {
    auto* crown = Rect("Crown", canvas, {0.5f, 1}, {0, 14}, {60, 40});
    ui::AddText(crown, "\u265B", 34, kGold);
    crown->SetActive(false);
    game->Crown = crown;

    // Trump signs: the four suits, then Naras, AceNaras and Saras, under their caption.
    auto* trumpCaption =
        Label(canvas, "TrumpCaption", {1, 1}, {-90, -18}, {140, 24}, Localization::Default().Translate("TrumpInfo"), 18, kGold);
    trumpCaption->gameObject()->SetActive(false);
    for (int i = 0; i < 7; ++i) {
        auto* sign = Rect("TrumpSign" + std::to_string(i), canvas, {1, 1}, {-90, -60}, {140, 70});
        // Indices 1 and 3 are the diamond and the heart.
        const bool red = i == 1 || i == 3;
        ui::AddText(sign, kSigns[i], i < 4 ? 56 : 26, red ? engine::Color(0.9f, 0.15f, 0.15f, 1) : kInk, true);
        sign->SetActive(false);
        game->TrumpSigns[i] = sign;
    }
    // The caption shows while a trump sign does.
    auto* caption = canvas->AddComponent<TableScene::ShownWithAny>();
    // The component sits on the canvas and not on the caption, because the caption is itself the
    // object being hidden.
    caption->shown = trumpCaption->gameObject();
    // Copies the sign objects, so it has to follow the loop that creates them.
    for (int i = 0; i < 7; ++i) caption->any[i] = game->TrumpSigns[i];
    TableScene::FollowTableLabels(game, caption);

    // Score boxes: the local side's on the left, the other side's on the right.
    auto scoreBox = [&](const std::string& name, engine::Vec2 anchor, engine::Vec2 pos, engine::Vec3 world, int team) {
        auto* box = Rect(name, canvas, anchor, pos, {150, 110});
        // The anchor and offset place the box on the canvas, while this sets a world position on
        // its transform for the animator, which receives the box itself.
        box->transform().SetPosition(world);
        TableScene::Fill(box, kStyle);
        game->TeamText[team] = Label(box, "Caption", {0.5f, 1}, {0, -22}, {150, 30}, "", 20, kGold);
        game->TotalScore[team] = Label(box, "Score", {0.5f, 0.5f}, {0, -12}, {150, 60}, "0", 44, kInk, true);
        return box;
    };
    animator->ScoreBoxLeft = scoreBox("ScoreBoxLeft", {0, 1}, {90, -70}, {-14, 8, 0}, 0);
    animator->ScoreBoxRight = scoreBox("ScoreBoxRight", {1, 1}, {-250, -70}, {14, 8, 0}, 1);
    animator->ScoreLeftText = game->TotalScore[0].get();
    animator->ScoreRightText = game->TotalScore[1].get();
    game->ConfigText = Label(canvas, "ConfigText", {0, 1}, {90, -140}, {220, 30}, "", 20, kInk);

    auto* waiting = Rect("WaitingForTheLeader", canvas, {0.5f, 0.5f}, {0, 90}, {520, 40});
    ui::AddText(waiting, "Waiting for the hakem to choose trump...", 24, kGold);
    waiting->SetActive(false);
    game->WaitingForTheLeader = waiting;
}

// Returns the button for the caller's use, while the game keeps only its object, which is enough
// to show or hide it.
ui::Button* BuildLastTrickButton(engine::GameObject* canvas, Game* game) {
    auto* lastTrick = Button(canvas, "LastTrickButton", {1, 0}, {-110, 215}, {180, 56}, "Last trick",
                             [table = engine::Ref<Game>(game)] {
                                 if (Game* g = table.get()) g->ShowLastTrick();
                             });
    lastTrick->gameObject()->SetActive(false);
    game->LastTrickButton = lastTrick->gameObject();
    return lastTrick;
}

// Returns the suit buttons in suit order, so element s is the button that calls
// OnNormalModeSelected(s). The panel starts hidden, and the three no-trump buttons are hidden
// separately inside it.
std::array<ui::Button*, 4> BuildTrumpChooser(engine::GameObject* canvas, Game* game) {
    std::array<ui::Button*, 4> suits{};
    engine::Ref<Game> table(game);
    auto* modes = Rect("GameModes", canvas, {0.5f, 0.5f}, {0, 40}, {560, 200});
    TableScene::Fill(modes, kStyle);
    Label(modes, "Title", {0.5f, 1}, {0, -26}, {540, 36}, "Choose trump", 26, kGold, true);
    for (int s = 0; s < 4; ++s)
        suits[s] = Button(modes, "Suit" + std::to_string(s), {0.5f, 0.5f}, {-195.0f + 130 * s, 0}, {110, 70}, kSigns[s],
                          [table, s] {
                              if (Game* g = table.get()) g->OnNormalModeSelected(s);
                          });
    for (int s = 0; s < 4; ++s) TableScene::SuitLabel(suits[s], s, kInk, 40);
    struct NoTrump {
        const char* text;
        void (AbstractGame::*pick)();
    };
    const std::array<NoTrump, 3> noTrump{{{"Naras", &AbstractGame::OnNaresModeSelected},
                                          {"Ace Naras", &AbstractGame::OnAceNaresModeSelected},
                                          {"Saras", &AbstractGame::OnSarasModeSelected}}};
    for (int k = 0; k < 3; ++k) {
        // Taken by value so that the handler does not refer to the local noTrump array after this
        // function returns.
        auto pick = noTrump[k].pick;
        auto* b = Button(modes, std::string("NoTrump") + std::to_string(k), {0.5f, 0.5f}, {-180.0f + 180 * k, -65},
                         {160, 50}, noTrump[k].text, [table, pick] {
                             if (Game* g = table.get()) (g->*pick)();
                         });
        b->gameObject()->SetActive(false);
        // The position in NaresButtons follows noTrump: 0 is Naras, 1 is Ace Naras and 2 is Saras.
        game->NaresButtons.push_back(b->gameObject());
    }
    modes->SetActive(false);
    game->GameModes = modes;
    return suits;
}

ui::ModalWindow* BuildScoreWindow(engine::GameObject* canvas, Game* game) {
    auto* windowGo = Rect("ScoreWindow", canvas, {0.5f, 0.5f}, {0, 0}, {620, 320});
    TableScene::Fill(windowGo, kStyle);
    auto* window = windowGo->AddComponent<ui::ModalWindow>();
    window->titleObject = Label(windowGo, "Title", {0.5f, 1}, {0, -36}, {600, 44}, "", 32, kGold, true);
    game->ScoreDescription = Label(windowGo, "Description", {0.5f, 0.5f}, {0, 20}, {600, 80}, "", 30, kInk);
    window->descriptionObject = game->ScoreDescription;
    game->ScoreLeaderName = Label(windowGo, "LeaderName", {0.5f, 0.5f}, {0, -40}, {600, 30}, "", 22, kInk);
    // The handler is empty on purpose: the confirm is reported through the window's onConfirm, so
    // calling the game from here as well would report one click twice.
    window->confirmButton = Button(windowGo, "OK", {0.5f, 0}, {0, 50}, {160, 56}, "OK", [] {});
    window->WireButtons();
    // The game is told through this event, which holds a Ref by value because the window may call
    // it long after this function has ended.
    window->onConfirm.Add([table = engine::Ref<Game>(game)] {
        if (Game* g = table.get()) g->OnOkClicked();
    });
    windowGo->SetActive(false);
    game->ScoreWindow = window;
    auto* scores = engine::GameObject::Create("PlayerScores", windowGo);
    scores->SetActive(false);
    game->PlayerScoresObject = scores;

    auto* celebration = Rect("Celebration", canvas, {0.5f, 0.5f}, {0, 200}, {600, 80});
    ui::AddText(celebration, "\u2605 \u2605 \u2605", 60, kGold, true);
    celebration->SetActive(false);
    game->Celebration = celebration;
    return window;
}

// Creates the message and error dialogs hidden and at the same spot. Titles and texts start empty,
// so they must be set before a dialog is shown.
void BuildDialogs(engine::GameObject* canvas, Game* game) {
    auto dialog = [&](const std::string& name) {
        auto* go = TableScene::Panel(canvas, name, {0.5f, 0.5f}, {0, -40}, {560, 180}, kStyle);
        auto* d = go->AddComponent<ui::NotificationDialog>();
        d->titleObject = Label(go, "Title", {0.5f, 1}, {0, -28}, {540, 36}, "", 24, kGold, true);
        d->descriptionObject = Label(go, "Text", {0.5f, 0.5f}, {0, -10}, {540, 90}, "", 22, kInk);
        d->timer = 3;
        go->SetActive(false);
        return d;
    };
    game->MessageDialog = dialog("MessageDialog");
    game->ErrorDialog = dialog("ErrorDialog");
}

// Stores plain pointers to parts built earlier, without taking ownership. Call it after
// BuildTrumpChooser, whose array it copies in suit order, and after BuildDialogs, since
// KeepDialogs is handed the game whose dialog fields that function fills.
void TableParts::KeepTable(const TableBase& base, const Game& game, const std::array<ui::Button*, 4>& suits) {
    animator = base.animator;
    data = base.data;
    bot = base.bot;
    for (int s = 0; s < 4; ++s) suitButtons[s] = suits[s];
    KeepDialogs(game);
}

}  // namespace table
}  // namespace Hokm
