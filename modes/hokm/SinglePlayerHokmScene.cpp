/*
 * Builds the Hokm table in code: BuildTableBase makes the camera, card template, animator, bot and
 * canvas, and BuildSinglePlayerScene adds the Game component and the widgets it drives. The table
 * and animator objects stay inactive until their fields and events are set, and switching them on
 * is the last step. From then on control travels through events: the game reports posted cards to
 * the bot, the bot hands back a card to play, and the animator reports card clicks and finished
 * animations. The handlers hold engine::Ref handles and do nothing when a handle yields null.
 */
#include "modes/hokm/SinglePlayerHokmScene.h"

#include <array>
#include <string>

#include "core/animation/HokmCardAnimator.h"
#include "core/cards/Card.h"
#include "core/seats/CardPlayer.h"
#include "core/services/ProfilePanelOperations.h"
#include "modes/hokm/HokmGame.h"
#include "modes/hokm/HokmDataManager.h"
#include "modes/hokm/HokmRuleBasedPlayer.h"
#include "platform/engine/App.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/UI.h"
#include "platform/ui/layout/RectBuilder.h"

namespace Hokm {

namespace {

using namespace table;

const engine::Color kInk{1, 1, 1, 1};
const engine::Color kGold{1, 0.85f, 0.35f, 1};
const engine::Color kPanel{0.05f, 0.12f, 0.08f, 0.92f};

// Attaches no click handler. Callers add one through onClick on the returned button, and use
// gameObject() when the button has to start hidden.
ui::Button* MakeButton(const std::string& name, engine::GameObject* parent, engine::Vec2 anchor, engine::Vec2 pos,
                       engine::Vec2 size, const std::string& text) {
    auto* b = Rect(name, parent, anchor, pos, size)->AddComponent<ui::Button>();
    b->buttonText = text;
    return b;
}

// World layout of the table as the zoomed camera sees a landscape screen.
constexpr std::array<engine::Vec2, 4> kHandCentre{{{0, -7.2f}, {11.4f, 0.5f}, {0, 6.6f}, {-11.4f, 0.5f}}};
// The world tables share the seat index used by Game::Players: 0 is the local seat at the bottom,
// 1 is right, 2 is top and 3 is left. For seat 1 the hand centre is at x 11.4, the play point at
// 3.2 and the win point at 18.
constexpr std::array<engine::Vec2, 4> kPlay{{{0, -2.2f}, {3.2f, 0.3f}, {0, 2.8f}, {-3.2f, 0.3f}}};
constexpr std::array<engine::Vec2, 4> kWin{{{0, -12}, {18, 0}, {0, 12}, {-18, 0}}};
constexpr std::array<engine::Vec2, 4> kReveal{{{-5, -4.6f}, {4, -1.5f}, {-5, 4.6f}, {-14, -1.5f}}};
// Screen placement of the seat panels, by screen index.
constexpr std::array<engine::Vec2, 4> kSeatAnchor{{{0, 0}, {1, 0.5f}, {0.5f, 1}, {0, 0.5f}}};
// Offsets from the matching kSeatAnchor, with y pointing up, so a seat anchored to the right or
// top edge needs a negative offset to stay on screen. Seat 2 sits 220 left of the top centre and
// 70 below the edge.
constexpr std::array<engine::Vec2, 4> kSeatPos{{{90, 90}, {-80, 60}, {-220, -70}, {80, 60}}};

}  // namespace

namespace table {

engine::GameObject* Rect(const std::string& name, engine::GameObject* parent, engine::Vec2 anchor, engine::Vec2 pos,
                         engine::Vec2 size) {
    return ui::CreateRect(name, parent, anchor, pos, size);
}

// Adds the text to an object that already exists. A caller that wants the text in a box of its own
// passes in the result of Rect.
ui::Text* Label(engine::GameObject* go, const std::string& text, float size, engine::Color color, bool bold) {
    return ui::AddText(go, text, size, color, bold);
}

ui::Image* Panel(engine::GameObject* go, engine::Color color) {
    auto* img = go->AddComponent<ui::Image>();
    img->color = color;
    // The dim is made here too, so showing it does not by itself make its image catch clicks meant
    // for the widgets or cards.
    img->raycastTarget = false;
    return img;
}

engine::Transform* Anchor(engine::GameObject* parent, const std::string& name, engine::Vec2 p) {
    auto* go = engine::GameObject::Create(name, parent);
    go->transform().SetPosition({p.x, p.y, 0});
    return &go->transform();
}

// Leaves the animator's object inactive because the caller still has to fill in its seat icons,
// score boxes and events. The caller must activate animGo once that is done.
TableBase BuildTableBase(engine::GameObject* root) {
    auto* camGo = engine::GameObject::Create("Main Camera", root);
    camGo->tag = "MainCamera";
    camGo->transform().SetPosition({0, -1, -24});
    auto* cam = camGo->AddComponent<ui::Camera>();
    cam->orthographic = false;
    cam->backgroundColor = engine::Color(0.02f, 0.2f, 0.1f, 1);

    auto* bg = engine::GameObject::Create("Background", root);
    // With the camera at z -24, z 1 puts the background 25 units away, one unit behind the card
    // anchors at z 0.
    bg->transform().SetPosition({0, 0, 1});
    auto* background = bg->AddComponent<ui::SpriteRenderer>("Background/0");
    background->size = {60, 34};
    background->sortingOrder = -100;

    // ---- data, cards and the bot ----
    auto* data = engine::GameObject::Create("DataManager", root)->AddComponent<HokmDataManager>();

    auto* animGo = engine::GameObject::Create("CardAnimator", root);
    animGo->SetActive(false);
    auto* animator = animGo->AddComponent<HokmCardAnimator>();
    animator->BackGround = background;
    // The card template: a card's shape, drawn on the cards' layer.
    auto* cardTemplate = engine::GameObject::Create("CardPrefab", root);
    // Inactive so that the template itself does not appear on the table.
    cardTemplate->SetActive(false);
    auto* cardRenderer = cardTemplate->AddComponent<ui::SpriteRenderer>();
    cardRenderer->size = {1.6f, 2.24f};
    // Must match a name passed to SortingLayers::Set, which BuildSinglePlayerScene calls before
    // this function runs.
    cardRenderer->sortingLayerName = "Card";
    cardTemplate->AddComponent<Card>()->spriteRenderer = cardRenderer;
    animator->CardPrefab = cardTemplate;
    animator->StartPosition = Anchor(root, "DeckPosition", {0, 0});
    for (int i = 0; i < 4; ++i) {
        const std::string n = std::to_string(i);
        animator->CardCenterPositions[i] = Anchor(root, "HandCentre" + n, kHandCentre[i]);
        animator->PlayPositions[i] = Anchor(root, "PlayPosition" + n, kPlay[i]);
        animator->WinPositions[i] = Anchor(root, "WinPosition" + n, kWin[i]);
        animator->RevealPositions[i] = Anchor(root, "RevealPosition" + n, kReveal[i]);
    }

    auto* bot = engine::GameObject::Create("RuleBasedPlayer", root)->AddComponent<HokmRuleBasedPlayer>();
    bot->DataManager = data;

    // ---- widgets ----
    auto* canvas = engine::GameObject::Create("Canvas", root);
    auto* dim = Rect("DimBackground", canvas, {0.5f, 0.5f}, {0, 0}, {0, 0});
    // The rect is created with zero size because it is stretched over its parent instead of being
    // measured.
    dim->GetComponent<ui::RectTransform>()->stretch = true;
    Panel(dim, {0, 0, 0, 0.5f});
    dim->SetActive(false);
    animator->DimBackground = dim;

    return TableBase{data, animGo, animator, bot, canvas};
}

}  // namespace table

// Works in three stages: the base objects, then the widgets, each stored in a field of the game or
// the animator, then the events and activation. A new widget or handler belongs before the two
// SetActive(true) calls at the end.
Game* BuildSinglePlayerScene(engine::App& app) {
    (void)app;
    ui::SortingLayers::Set({"Default", "Card", "LastCardTrick"});
    auto* root = engine::GameObject::Create("SinglePlayerHokm");

    const table::TableBase base = table::BuildTableBase(root);
    HokmDataManager* data = base.data;
    engine::GameObject* animGo = base.animGo;
    HokmCardAnimator* animator = base.animator;
    HokmRuleBasedPlayer* bot = base.bot;
    engine::GameObject* canvas = base.canvas;

    auto* tableGo = engine::GameObject::Create("Table", root);
    // Held inactive so that activation cannot meet a Game whose fields are still empty.
    tableGo->SetActive(false);
    auto* game = tableGo->AddComponent<Game>();
    game->DataManager = data;
    game->Animator = animator;
    game->MyRuleBasedPlayer = bot;
    game->ProfilePanelOpr = engine::GameObject::Create("ProfilePanel", root)->AddComponent<ProfilePanelOperations>();
    game->ScreenAnimation = canvas->AddComponent<ui::Animator>();

    for (int i = 0; i < 4; ++i) {
        const std::string n = std::to_string(i);
        auto* seat = Rect("Seat" + n, canvas, kSeatAnchor[i], kSeatPos[i], {130, 150});
        game->Players[i] = seat;
        animator->PlayerIcons[i] = seat;
        // The team rect is 104 wide and the picture 96, both at the same anchor and offset, so the
        // team colour shows as a frame 4 units wide around the picture.
        auto* team = Rect("TeamColor" + n, seat, {0.5f, 0.5f}, {0, 10}, {104, 104});
        game->TeamColor[i] = Panel(team, kInk);
        auto* picture = Rect("Picture" + n, seat, {0.5f, 0.5f}, {0, 10}, {96, 96});
        game->ProfileImages[i] = picture->AddComponent<ui::Image>("Picture/Bot");
        // Refers to the same image the game holds, not a second one, so a change made through
        // either field shows in both.
        animator->ProfileShadow[i] = game->ProfileImages[i].get();
        game->PlayerNames[i] = Label(Rect("Name" + n, seat, {0.5f, 0}, {0, 8}, {180, 30}), "", 20, kInk);
        game->Crowns[i] = Rect("CrownSpot" + n, seat, {0.5f, 1}, {0, 14}, {60, 40});
    }
    // Index 0 is the local player. The other three labels stay empty here.
    game->PlayerNames[0]->text = "You";
    // There is one crown but a spot for each seat. The crown has the same anchor, offset and size
    // as a CrownSpot, so it needs no new measures when placed under one.
    auto* crown = Rect("Crown", canvas, {0.5f, 1}, {0, 14}, {60, 40});
    Label(crown, "\u265B", 34, kGold);
    crown->SetActive(false);
    game->Crown = crown;

    // Trump signs: the four suits, then Naras, AceNaras and Saras.
    const std::array<std::string, 7> signs{"\u2660", "\u2666", "\u2663", "\u2665", "Naras", "Ace Naras", "Saras"};
    for (int i = 0; i < 7; ++i) {
        // All seven signs occupy the same rect, so two active at once would overlap. Single suit
        // glyphs get size 56 and the words 26, to fit the 140 wide box.
        auto* sign = Rect("TrumpSign" + std::to_string(i), canvas, {1, 1}, {-90, -60}, {140, 70});
        const bool red = i == 1 || i == 3;
        Label(sign, signs[i], i < 4 ? 56 : 26, red ? engine::Color(0.9f, 0.15f, 0.15f, 1) : kInk, true);
        sign->SetActive(false);
        game->TrumpSigns[i] = sign;
    }

    // Score boxes: the local side's on the left, the other side's on the right. Their transforms
    // also carry the world point the won tricks fly to.
    auto scoreBox = [&](const std::string& name, engine::Vec2 anchor, engine::Vec2 pos, engine::Vec3 world, int team) {
        auto* box = Rect(name, canvas, anchor, pos, {150, 110});
        box->transform().SetPosition(world);
        Panel(box, kPanel);
        game->TeamText[team] = Label(Rect("Caption", box, {0.5f, 1}, {0, -22}, {150, 30}), "", 20, kGold);
        game->TotalScore[team] = Label(Rect("Score", box, {0.5f, 0.5f}, {0, -12}, {150, 60}), "0", 44, kInk, true);
        return box;
    };
    animator->ScoreBoxLeft = scoreBox("ScoreBoxLeft", {0, 1}, {90, -70}, {-14, 8, 0}, 0);
    animator->ScoreBoxRight = scoreBox("ScoreBoxRight", {1, 1}, {-250, -70}, {14, 8, 0}, 1);
    // The animator and the game share these two score labels. Index 0 is the left box and index 1
    // the right, as in TeamText.
    animator->ScoreLeftText = game->TotalScore[0].get();
    animator->ScoreRightText = game->TotalScore[1].get();
    game->ConfigText = Label(Rect("ConfigText", canvas, {0, 1}, {90, -140}, {220, 30}), "", 20, kInk);

    auto* waiting = Rect("WaitingForTheLeader", canvas, {0.5f, 0.5f}, {0, 90}, {520, 40});
    Label(waiting, "Waiting for the hakem to choose trump...", 24, kGold);
    waiting->SetActive(false);
    game->WaitingForTheLeader = waiting;

    // Each handler below copies this Ref and tests get() when it runs, so it holds no raw pointer
    // to the game.
    engine::Ref<Game> table(game);
    auto* lastTrick = MakeButton("LastTrickButton", canvas, {1, 0}, {-110, 60}, {180, 56}, "Last trick");
    lastTrick->onClick.Add([table] {
        if (Game* g = table.get()) g->ShowLastTrick();
    });
    lastTrick->gameObject()->SetActive(false);
    game->LastTrickButton = lastTrick->gameObject();

    // The trump chooser of a local hakem.
    auto* modes = Rect("GameModes", canvas, {0.5f, 0.5f}, {0, 40}, {560, 200});
    Panel(modes, kPanel);
    Label(Rect("Title", modes, {0.5f, 1}, {0, -26}, {540, 36}), "Choose trump", 26, kGold, true);
    for (int s = 0; s < 4; ++s) {
        // The glyph comes from signs[s] and the same s goes to OnNormalModeSelected, so the order
        // of the suits in signs must match the suit numbers the game uses. The centres fall at x
        // -195, -65, 65 and 195, which leaves gaps of 20 between buttons 110 wide.
        auto* b = MakeButton("Suit" + std::to_string(s), modes, {0.5f, 0.5f}, {-195.0f + 130 * s, 0}, {110, 70}, signs[s]);
        b->onClick.Add([table, s] {
            if (Game* g = table.get()) g->OnNormalModeSelected(s);
        });
    }
    // Pairs a caption with the method it triggers, so one loop can wire the three buttons. The
    // methods are named through AbstractGame and called on a Game, which therefore has to derive
    // from it.
    struct NoTrump {
        const char* text;
        void (AbstractGame::*pick)();
    };
    const std::array<NoTrump, 3> noTrump{{{"Naras", &AbstractGame::OnNaresModeSelected},
                                          {"Ace Naras", &AbstractGame::OnAceNaresModeSelected},
                                          {"Saras", &AbstractGame::OnSarasModeSelected}}};
    for (int k = 0; k < 3; ++k) {
        auto* b = MakeButton(std::string("NoTrump") + std::to_string(k), modes, {0.5f, 0.5f}, {-180.0f + 180 * k, -65},
                             {160, 50}, noTrump[k].text);
        // Copied out because noTrump is a local array, gone by the time a click arrives. The
        // lambda keeps the member pointer by value.
        auto pick = noTrump[k].pick;
        b->onClick.Add([table, pick] {
            if (Game* g = table.get()) (g->*pick)();
        });
        // Hidden one by one as well as with the panel, so activating GameModes alone shows just
        // the four suits. The game gets them in the order Naras, Ace Naras, Saras.
        b->gameObject()->SetActive(false);
        game->NaresButtons.push_back(b->gameObject());
    }
    modes->SetActive(false);
    game->GameModes = modes;

    // The end-of-game window.
    auto* windowGo = Rect("ScoreWindow", canvas, {0.5f, 0.5f}, {0, 0}, {620, 320});
    Panel(windowGo, kPanel);
    auto* window = windowGo->AddComponent<ui::ModalWindow>();
    window->titleObject = Label(Rect("Title", windowGo, {0.5f, 1}, {0, -36}, {600, 44}), "", 32, kGold, true);
    game->ScoreDescription = Label(Rect("Description", windowGo, {0.5f, 0.5f}, {0, 20}, {600, 80}), "", 30, kInk);
    // The window's description and the game's ScoreDescription are one label, so text written
    // through either appears in the same place.
    window->descriptionObject = game->ScoreDescription;
    game->ScoreLeaderName = Label(Rect("LeaderName", windowGo, {0.5f, 0.5f}, {0, -40}, {600, 30}), "", 22, kInk);
    auto* ok = MakeButton("OK", windowGo, {0.5f, 0}, {0, 50}, {160, 56}, "OK");
    window->confirmButton = ok;
    // Comes after confirmButton is assigned; keep that order. The OK button gets no handler of its
    // own here, and the game is told through onConfirm.
    window->WireButtons();
    window->onConfirm.Add([table] {
        if (Game* g = table.get()) g->OnOkClicked();
    });
    windowGo->SetActive(false);
    game->ScoreWindow = window;
    auto* scores = engine::GameObject::Create("PlayerScores", windowGo);
    scores->SetActive(false);
    game->PlayerScoresObject = scores;

    auto* celebration = Rect("Celebration", canvas, {0.5f, 0.5f}, {0, 200}, {600, 80});
    Label(celebration, "\u2605 \u2605 \u2605", 60, kGold, true);
    celebration->SetActive(false);
    game->Celebration = celebration;

    // Settings: resume or leave.
    auto* settings = Rect("SettingCanvas", canvas, {0.5f, 0.5f}, {0, 0}, {420, 220});
    Panel(settings, kPanel);
    Label(Rect("Title", settings, {0.5f, 1}, {0, -30}, {400, 40}), "Settings", 28, kGold, true);
    engine::Ref<engine::GameObject> settingsRef(settings);
    // Resume only hides this panel and does not call the game, so it needs a Ref to the panel
    // rather than to the table.
    MakeButton("Resume", settings, {0.5f, 0.5f}, {-95, -20}, {170, 56}, "Resume")->onClick.Add([settingsRef] {
        if (engine::GameObject* s = settingsRef.get()) s->SetActive(false);
    });
    MakeButton("Exit", settings, {0.5f, 0.5f}, {95, -20}, {170, 56}, "Leave table")->onClick.Add([table] {
        if (Game* g = table.get()) g->OnQuit();
    });
    settings->SetActive(false);
    game->SettingCanvas = settings;

    // Builds one hidden dialog. Both dialogs use the same position and size, so they cover each
    // other if shown together.
    auto dialog = [&](const std::string& name) {
        auto* go = Rect(name, canvas, {0.5f, 0.5f}, {0, -40}, {560, 180});
        Panel(go, kPanel);
        auto* d = go->AddComponent<ui::NotificationDialog>();
        d->titleObject = Label(Rect("Title", go, {0.5f, 1}, {0, -28}, {540, 36}), "", 24, kGold, true);
        d->descriptionObject = Label(Rect("Text", go, {0.5f, 0.5f}, {0, -10}, {540, 90}), "", 22, kInk);
        d->timer = 3;
        go->SetActive(false);
        return d;
    };
    game->MessageDialog = dialog("MessageDialog");
    game->ErrorDialog = dialog("ErrorDialog");

    // ---- scene wiring: cards, bot and animator events ----
    engine::Ref<AbstractRuleBasedPlayer> botRef(bot);
    // Bot and game are joined in both directions: each posted card reaches CardHasBeenPlayed,
    // ResetEvent clears the bot's round data, and the bot's choice returns through
    // PlayCardCallback to PlayBotCard.
    game->PostCardEvent.Add([botRef](std::uint8_t card) {
        if (AbstractRuleBasedPlayer* b = botRef.get()) b->CardHasBeenPlayed(card);
    });
    game->ResetEvent.Add([botRef] {
        if (AbstractRuleBasedPlayer* b = botRef.get()) b->ResetRoundData();
    });
    bot->PlayCardCallback.Add([table](std::uint8_t card) {
        if (Game* g = table.get()) g->PlayBotCard(card);
    });
    animator->OnAllAnimationsFinished.Add([table] {
        if (Game* g = table.get()) g->AllAnimationsFinished();
    });
    // A click passes the Card object itself, unlike the bot's callback, which passes a card as a
    // one-byte number.
    animator->OnCardClicked.Add([table](Card* card) {
        if (Game* g = table.get()) g->OnCardSelected(card);
    });

    // The animator goes first, so whatever the game does on activation finds the animator's object
    // already active and its events connected.
    animGo->SetActive(true);
    tableGo->SetActive(true);
    return game;
}

void RegisterSinglePlayerScene(engine::App& app) {
    // The lambda drops the Game pointer that the builder returns, since the scene callback has no
    // use for it.
    app.RegisterScene(SinglePlayerSceneName, [](engine::App& a) { BuildSinglePlayerScene(a); });
}

}  // namespace Hokm
