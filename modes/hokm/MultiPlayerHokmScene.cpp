/*
 * Builds the online table in code and registers that builder with the app. The shared table base
 * comes first, then an inactive object with the game, state manager, timer and session, then the
 * canvas widgets, each stored in the fields of the components that use it. Events are joined last:
 * played cards go to the bot, its choices and the player's clicks go back to the game. Callbacks
 * that reach a component capture an engine::Ref and test it before the call. The animation and
 * table objects are switched on at the very end, once their fields are filled.
 */
#include "modes/hokm/MultiPlayerHokmScene.h"

#include <array>
#include <string>

#include "core/animation/HokmCardAnimator.h"
#include "core/cards/Card.h"
#include "core/online/StateManager.h"
#include "core/online/TimeManager.h"
#include "core/seats/CardPlayer.h"
#include "core/services/ProfilePanelOperations.h"
#include "core/widgets/ChatPanel.h"
#include "core/widgets/MessageManager.h"
#include "core/widgets/SpectatorListEntry.h"
#include "core/widgets/WaitingForHost.h"
#include "modes/hokm/HokmDataManager.h"
#include "modes/hokm/HokmRuleBasedPlayer.h"
#include "modes/hokm/MultiplayerGame.h"
#include "modes/hokm/SinglePlayerHokmScene.h"
#include "modes/session/Netcode.h"
#include "platform/engine/App.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/UI.h"

namespace Hokm {

namespace {

using namespace table;

const engine::Color kInk{1, 1, 1, 1};
const engine::Color kGold{1, 0.85f, 0.35f, 1};
const engine::Color kPanel{0.05f, 0.12f, 0.08f, 0.92f};

// Fractions of the parent, indexed by place: bottom left, right middle, top middle, left middle.
// The arrays filled in the seat loop use the same index.
constexpr std::array<engine::Vec2, 4> kSeatAnchor{{{0, 0}, {1, 0.5f}, {0.5f, 1}, {0, 0.5f}}};
// Offsets from those anchors, so the sign depends on the edge: place 1 hangs on the right edge and
// needs a negative x to come inside.
constexpr std::array<engine::Vec2, 4> kSeatPos{{{90, 90}, {-80, 60}, {-220, -70}, {80, 60}}};

// Takes the handler by value and moves it into the event, so a lambda written in the call lives on
// with the button. Callers that show or hide the button keep its gameObject().
template <class Fn>
ui::Button* MakeButton(const std::string& name, engine::GameObject* parent, engine::Vec2 anchor, engine::Vec2 pos,
                       engine::Vec2 size, const std::string& text, Fn onClick) {
    auto* b = Rect(name, parent, anchor, pos, size)->AddComponent<ui::Button>();
    b->buttonText = text;
    b->onClick.Add(std::move(onClick));
    return b;
}

}  // namespace

// Searches by component type, so it depends on the builder having put the parts on the scene root.
MultiPlayerSceneParts* MultiPlayerSceneParts::Find() {
    return engine::GameObject::FindObjectOfType<MultiPlayerSceneParts>();
}

// The order matters in three places: the table object stays off until the wiring is done, a widget
// is made before its pointer is copied to a second owner, and the two SetActive calls stay last.
void BuildMultiPlayerScene(engine::App&) {
    ui::SortingLayers::Set({"Default", "Card", "LastCardTrick"});
    auto* root = engine::GameObject::Create(MultiPlayerSceneName);
    auto* parts = root->AddComponent<MultiPlayerSceneParts>();

    const table::TableBase base = table::BuildTableBase(root);
    HokmDataManager* data = base.data;
    engine::GameObject* animGo = base.animGo;
    HokmCardAnimator* animator = base.animator;
    HokmRuleBasedPlayer* bot = base.bot;
    engine::GameObject* canvas = base.canvas;

    auto* tableGo = engine::GameObject::Create("Table", root);
    // Off while it is being filled, so the table's start-up code does not run before the fields
    // below are set.
    tableGo->SetActive(false);
    auto* game = tableGo->AddComponent<MultiplayerGame>();
    // After the table on its object: the table's first frame comes before the first replay.
    auto* states = tableGo->AddComponent<StateManager>();
    auto* timer = tableGo->AddComponent<TimeManager>();
    auto* session = tableGo->AddComponent<Netcode>();
    // From here on the plain name table means this handle, which the button and event lambdas
    // copy.
    engine::Ref<MultiplayerGame> table(game);

    // The four components on the table object point at one another and share one data manager. The
    // game and the timer also share the bot, so both work with the same observations.
    game->DataManager = data;
    game->Animator = animator;
    game->MyRuleBasedPlayer = bot;
    game->MyStateManager = states;
    game->MyTimeManager = timer;
    game->NetworkManager = session;
    game->ProfilePanelOpr = engine::GameObject::Create("ProfilePanel", root)->AddComponent<ProfilePanelOperations>();
    game->ScreenAnimation = canvas->AddComponent<ui::Animator>();
    states->game = game;
    states->DataManager = data;
    timer->MultiGame = game;
    timer->DataManager = data;
    timer->MyRuleBasedPlayer = bot;
    timer->NetworkManager = session;
    session->MultiGame = game;
    session->MyTimeManager = timer;
    session->DataManager = data;

    // The lights hang from this object and not from the seats, which is why the seat anchor and
    // offset are worked out again for each: the seat at (90, 90) has its light at (34, 154).
    auto* indicators = engine::GameObject::Create("ConnectionStatus", canvas);
    for (int i = 0; i < 4; ++i) {
        const std::string n = std::to_string(i);
        auto* seat = Rect("Seat" + n, canvas, kSeatAnchor[i], kSeatPos[i], {130, 150});
        // The game and the animator hold the same seat object, so moving or hiding it in one
        // affects the other.
        game->Players[i] = seat;
        animator->PlayerIcons[i] = seat;
        // Shares its centre with the 96-unit picture, so the 104-unit square leaves a rim of 4 on
        // each side for the team colour.
        auto* team = Rect("TeamColor" + n, seat, {0.5f, 0.5f}, {0, 10}, {104, 104});
        game->TeamColor[i] = Panel(team, kInk);
        auto* picture = Rect("Picture" + n, seat, {0.5f, 0.5f}, {0, 10}, {96, 96});
        game->ProfileImages[i] = picture->AddComponent<ui::Image>("Picture/Bot");
        // The animator's shadow entry is the profile image itself; what it changes there changes
        // the picture.
        animator->ProfileShadow[i] = game->ProfileImages[i].get();
        auto* seatButton = picture->AddComponent<ui::Button>();
        // i is captured by value: the handler runs long after the loop variable is gone.
        seatButton->onClick.Add([table, i] {
            if (table) table->ClickOnPosition(i);
        });
        parts->seatButtons[i] = seatButton;
        game->PlayerNames[i] = Label(Rect("Name" + n, seat, {0.5f, 0}, {0, 8}, {180, 30}), "", 20, kInk);
        game->Crowns[i] = Rect("CrownSpot" + n, seat, {0.5f, 1}, {0, 14}, {60, 40});

        auto* light = Rect("Connection" + n, indicators, kSeatAnchor[i], {kSeatPos[i].x - 56, kSeatPos[i].y + 64},
                           {16, 16})
                          ->AddComponent<ui::Image>("Dot");
        // Seats start out as bots, in the light's colour as well as in the picture, until the
        // session sets something else.
        light->color = Netcode::BotSeat;
        session->ConnectionStatus[i] = light;
        auto* giveUp = Rect("GiveUpSign" + n, seat, {1, 1}, {-10, -10}, {36, 30});
        Label(giveUp, "\u2691", 24, kInk);
        giveUp->SetActive(false);
        game->GiveUpSign[i] = giveUp;
        auto* bar = Rect("TimeBar" + n, seat, {0.5f, 0}, {0, -8}, {120, 8})->AddComponent<ui::ProgressBar>();
        // The fill is anchored at the left end of the bar and starts at its full 120 units.
        bar->loadingBar = Rect("Fill", bar->gameObject(), {0, 0.5f}, {0, 0}, {120, 8})->AddComponent<ui::Image>("Bar");
        timer->TimeBar[i] = bar;
        session->WaitingListPositions[i] = Rect("WaitingListPosition" + n, seat, {0.5f, 1}, {0, 60}, {120, 30});
    }
    // Has the anchor, offset and size of the CrownSpot objects above, so it fits the same way when
    // placed under a seat. Until then it hangs from the canvas, hidden.
    auto* crown = Rect("Crown", canvas, {0.5f, 1}, {0, 14}, {60, 40});
    Label(crown, "\u265B", 34, kGold);
    crown->SetActive(false);
    game->Crown = crown;

    // Entries 0 to 3 are spades, diamonds, clubs and hearts, and 4 to 6 the modes without a trump
    // suit. The position is the index into TrumpSigns, and the chooser below passes the first four
    // as suit numbers, so reordering the list would change what a button selects.
    const std::array<std::string, 7> signs{"\u2660", "\u2666", "\u2663", "\u2665", "Naras", "Ace Naras", "Saras"};
    for (int i = 0; i < 7; ++i) {
        // The seven signs lie on the same spot and start hidden, so two switched on together would
        // overlap.
        auto* sign = Rect("TrumpSign" + std::to_string(i), canvas, {1, 1}, {-90, -60}, {140, 70});
        const bool red = i == 1 || i == 3;
        Label(sign, signs[i], i < 4 ? 56 : 26, red ? engine::Color(0.9f, 0.15f, 0.15f, 1) : kInk, true);
        sign->SetActive(false);
        game->TrumpSigns[i] = sign;
    }

    // Captures by reference, which is fine because it is called only within this function. The
    // team number picks the slot in both TeamText and TotalScore.
    auto scoreBox = [&](const std::string& name, engine::Vec2 anchor, engine::Vec2 pos, engine::Vec3 world, int team) {
        auto* box = Rect(name, canvas, anchor, pos, {150, 110});
        // The transform gets a world position besides the anchored layout. The two calls pass x =
        // -14 and x = 14, which places the boxes at mirrored points for the animator that receives
        // them.
        box->transform().SetPosition(world);
        Panel(box, kPanel);
        game->TeamText[team] = Label(Rect("Caption", box, {0.5f, 1}, {0, -22}, {150, 30}), "", 20, kGold);
        game->TotalScore[team] = Label(Rect("Score", box, {0.5f, 0.5f}, {0, -12}, {150, 60}), "0", 44, kInk, true);
        return box;
    };
    animator->ScoreBoxLeft = scoreBox("ScoreBoxLeft", {0, 1}, {90, -70}, {-14, 8, 0}, 0);
    animator->ScoreBoxRight = scoreBox("ScoreBoxRight", {1, 1}, {-250, -70}, {14, 8, 0}, 1);
    // The score labels are shared: text the animator writes replaces what the game wrote, and the
    // other way round. They exist only after the scoreBox calls.
    animator->ScoreLeftText = game->TotalScore[0].get();
    animator->ScoreRightText = game->TotalScore[1].get();
    game->ConfigText = Label(Rect("ConfigText", canvas, {0, 1}, {90, -140}, {220, 30}), "", 20, kInk);

    auto* waiting = Rect("WaitingForTheLeader", canvas, {0.5f, 0.5f}, {0, 90}, {520, 40});
    Label(waiting, "Waiting for the hakem to choose trump...", 24, kGold);
    waiting->SetActive(false);
    game->WaitingForTheLeader = waiting;

    auto* lastTrick = MakeButton("LastTrickButton", canvas, {1, 0}, {-110, 60}, {180, 56}, "Last trick", [table] {
        if (table) table->ShowLastTrick();
    });
    lastTrick->gameObject()->SetActive(false);
    game->LastTrickButton = lastTrick->gameObject();

    // The trump chooser of the local hakem.
    auto* modes = Rect("GameModes", canvas, {0.5f, 0.5f}, {0, 40}, {560, 200});
    Panel(modes, kPanel);
    Label(Rect("Title", modes, {0.5f, 1}, {0, -26}, {540, 36}), "Choose trump", 26, kGold, true);
    // The buttons are centred at x = -195, -65, 65 and 195. s is at once the caption index and the
    // suit handed to OnNormalModeSelected.
    for (int s = 0; s < 4; ++s)
        parts->suitButtons[s] = MakeButton("Suit" + std::to_string(s), modes, {0.5f, 0.5f}, {-195.0f + 130 * s, 0},
                                           {110, 70}, signs[s], [table, s] {
                                               if (table) table->OnNormalModeSelected(s);
                                           });
    // Pairs a caption with a member function of the base class, so one loop can build the three
    // buttons.
    struct NoTrump {
        const char* text;
        void (AbstractGame::*pick)();
    };
    const std::array<NoTrump, 3> noTrump{{{"Naras", &AbstractGame::OnNaresModeSelected},
                                          {"Ace Naras", &AbstractGame::OnAceNaresModeSelected},
                                          {"Saras", &AbstractGame::OnSarasModeSelected}}};
    for (int k = 0; k < 3; ++k) {
        // A copy for the lambda, since the noTrump array ends with this function.
        auto pick = noTrump[k].pick;
        auto* b = MakeButton(std::string("NoTrump") + std::to_string(k), modes, {0.5f, 0.5f}, {-180.0f + 180 * k, -65},
                             {160, 50}, noTrump[k].text, [table, pick] {
                                 if (MultiplayerGame* g = table.get()) (g->*pick)();
                             });
        // Hidden one by one, so opening the chooser shows just the four suits until the game turns
        // on the entries of NaresButtons.
        b->gameObject()->SetActive(false);
        game->NaresButtons.push_back(b->gameObject());
    }
    modes->SetActive(false);
    game->GameModes = modes;

    // The result window.
    auto* windowGo = Rect("ScoreWindow", canvas, {0.5f, 0.5f}, {0, 0}, {620, 320});
    Panel(windowGo, kPanel);
    auto* window = windowGo->AddComponent<ui::ModalWindow>();
    window->titleObject = Label(Rect("Title", windowGo, {0.5f, 1}, {0, -36}, {600, 44}), "", 32, kGold, true);
    game->ScoreDescription = Label(Rect("Description", windowGo, {0.5f, 0.5f}, {0, 20}, {600, 80}), "", 30, kInk);
    // The window and the game write to the same label, so the later text stands.
    window->descriptionObject = game->ScoreDescription;
    game->ScoreLeaderName = Label(Rect("LeaderName", windowGo, {0.5f, 0.5f}, {0, -40}, {600, 30}), "", 22, kInk);
    // The button's own handler is empty because the click is dealt with through the window's
    // onConfirm.
    auto* ok = MakeButton("OK", windowGo, {0.5f, 0}, {0, 50}, {160, 56}, "OK", [] {});
    window->confirmButton = ok;
    // Comes after confirmButton is set, so that there is a button to wire.
    window->WireButtons();
    window->onConfirm.Add([table] {
        if (table) table->OnOkClicked();
    });
    windowGo->SetActive(false);
    game->ScoreWindow = window;
    parts->scoreWindow = window;
    // The game gets an empty object here, switched off inside the window.
    auto* scores = engine::GameObject::Create("PlayerScores", windowGo);
    scores->SetActive(false);
    game->PlayerScoresObject = scores;

    auto* celebration = Rect("Celebration", canvas, {0.5f, 0.5f}, {0, 200}, {600, 80});
    Label(celebration, "\u2605 \u2605 \u2605", 60, kGold, true);
    celebration->SetActive(false);
    game->Celebration = celebration;

    // Settings and pause: the pause overlay shares the settings canvas.
    auto* settings = Rect("SettingCanvas", canvas, {0.5f, 0.5f}, {0, 0}, {420, 260});
    Panel(settings, kPanel);
    // The ordinary controls sit one level down, while the pause message and the resume button hang
    // directly from settings. The timer receives both objects, so it can hide the controls and
    // keep the overlay.
    auto* content = Rect("SettingContent", settings, {0.5f, 0.5f}, {0, 0}, {420, 260});
    Label(Rect("Title", content, {0.5f, 1}, {0, -30}, {400, 40}), "Settings", 28, kGold, true);
    game->ExitMessage = Label(Rect("ExitMessage", content, {0.5f, 1}, {0, -70}, {400, 40}), "", 20, kInk);
    // Used by the close button here and by the button on the canvas that opens the panel again.
    engine::Ref<engine::GameObject> settingsRef(settings);
    MakeButton("Close", content, {0.5f, 0}, {-95, 40}, {170, 56}, "Close", [settingsRef] {
        if (settingsRef) settingsRef->SetActive(false);
    });
    game->ExitButton = MakeButton("Exit", content, {0.5f, 0}, {95, 40}, {170, 56}, "Leave table", [table] {
                           if (table) table->OnQuit();
                       })->gameObject();
    parts->giveUpButton = MakeButton("GiveUp", content, {0.5f, 0.5f}, {0, 0}, {200, 48}, "Give up", [table] {
        if (table) table->IGiveUp();
    });
    game->GiveUpButton = parts->giveUpButton->gameObject();
    engine::Ref<TimeManager> timerRef(timer);
    // A child of settings and not of content, so it stays visible when the content is hidden.
    auto* pauseMessage = Label(Rect("PauseMessage", settings, {0.5f, 0.5f}, {0, 40}, {380, 60}), "", 24, kInk);
    MakeButton("ResumeGame", settings, {0.5f, 0}, {0, 20}, {160, 44}, "Resume", [timerRef] {
        if (timerRef) timerRef->ResumeTheGame();
    });
    settings->SetActive(false);
    game->SettingCanvas = settings;
    timer->SettingCanvas = settings;
    timer->SettingContent = content;
    timer->PauseMessage = pauseMessage;
    game->SettingButton = MakeButton("SettingButton", canvas, {1, 1}, {-40, -140}, {60, 44}, "\u2630", [settingsRef] {
                              if (settingsRef) settingsRef->SetActive(true);
                          })->gameObject();
    // The ResumeButton field holds the button that pauses; the one that resumes is ResumeGame on
    // the settings panel.
    game->ResumeButton = MakeButton("PauseButton", canvas, {1, 1}, {-110, -140}, {60, 44}, "\u23f8", [timerRef] {
                             if (timerRef) timerRef->PauseTheGame(false);
                         })->gameObject();
    game->ResumeButton->SetActive(false);

    // The lock and unlock buttons share one place and one handler, LockTheTable, so they act as
    // two faces of a single control.
    parts->lockButton = MakeButton("LockButton", canvas, {0, 0}, {60, 40}, {60, 44}, "\U0001F512", [table] {
        if (table) table->LockTheTable();
    });
    parts->unlockButton = MakeButton("UnlockButton", canvas, {0, 0}, {60, 40}, {60, 44}, "\U0001F513", [table] {
        if (table) table->LockTheTable();
    });
    // Neither can be pressed until other code enables it; the buttons themselves are not hidden
    // here.
    parts->lockButton->interactable = false;
    parts->unlockButton->interactable = false;
    game->LockButton = parts->lockButton->gameObject();
    game->UnlockButton = parts->unlockButton->gameObject();

    // Waiting for the host, and the panel of a table that cannot be reached again.
    auto* waitHost = Rect("WaitingForTheHost", canvas, {0.5f, 0.5f}, {0, 0}, {460, 180});
    Panel(waitHost, kPanel);
    auto* countdown = waitHost->AddComponent<WaitingForHost>();
    countdown->TimeText = Label(Rect("Time", waitHost, {0.5f, 0.5f}, {0, -20}, {200, 40}), "", 26, kInk);
    Label(Rect("Text", waitHost, {0.5f, 1}, {0, -40}, {420, 40}), "...", 22, kInk);
    waitHost->SetActive(false);
    // One panel for three owners: when the game, the timer or the session hides it, it is hidden
    // for the others too.
    game->WaitingForTheHost = waitHost;
    timer->WaitingForTheHost = waitHost;
    session->WaitingForTheHost = waitHost;
    parts->waitingForHost = waitHost;
    auto* disconnected = Rect("DisconnectPanel", canvas, {0.5f, 0.5f}, {0, 0}, {460, 180});
    Panel(disconnected, kPanel);
    // The only way out of this panel is OnQuit, the same path as the leave button in the settings.
    MakeButton("Back", disconnected, {0.5f, 0}, {0, 30}, {160, 48}, "OK", [table] {
        if (table) table->OnQuit();
    });
    disconnected->SetActive(false);
    session->DisconnectPanel = disconnected;

    // The watcher list.
    auto* templates = engine::GameObject::Create("Templates", root);
    // The row below keeps its own active flag and is hidden through this parent, so a copy placed
    // under an active parent can show without being switched on.
    templates->SetActive(false);
    session->SpectatorContent = Rect("SpectatorContent", canvas, {1, 1}, {-200, -200}, {300, 40});
    auto* watcherRow = Rect("SpectatorEntry", templates, {0.5f, 0.5f}, {0, 0}, {80, 40});
    auto* watcherEntry = watcherRow->AddComponent<SpectatorListEntry>();
    watcherEntry->ProfileImage = watcherRow->AddComponent<ui::Image>("Picture/Bot");
    watcherEntry->PlayerNameText = Label(Rect("Name", watcherRow, {0.5f, 0}, {0, -12}, {120, 20}), "", 14, kInk);
    session->SpectatorPrefab = watcherRow;

    // Table chat.
    auto* chat = engine::GameObject::Create("TableChat", canvas)->AddComponent<MessageManager>();
    // Chat and game point at each other, and both use the profile panel made earlier.
    chat->MultiGame = game;
    chat->ProfilePanelOpr = game->ProfilePanelOpr;
    game->MyMessageManager = chat;
    // 260 high and placed 400 below the bottom edge, so it begins out of view.
    auto* chatPanelGo = Rect("ChatPanel", canvas, {0.5f, 0}, {0, -400}, {700, 260});
    Panel(chatPanelGo, kPanel);
    auto* chatPanel = chatPanelGo->AddComponent<ChatPanel>();
    chatPanel->ProfilePanel = game->ProfilePanelOpr;
    // Open and closed differ in y alone, so the panel moves straight up and down.
    chatPanel->OpenPosition = {0, -3, 0};
    chatPanel->ClosePosition = {0, -20, 0};
    engine::Ref<MessageManager> chatRef(chat);
    // The panel only reports the choice; the message manager does the sending, for emojis here and
    // for the numbered chat lines below.
    chatPanel->SendEmojiEvent.Add([chatRef](std::uint8_t e) {
        if (chatRef) chatRef->OnSendEmojiClicked(e);
    });
    chatPanel->SendChatEvent.Add([chatRef](int slot) {
        if (chatRef) chatRef->OnSendChatClicked(slot);
    });
    game->GameChatPanel = chatPanel;
    auto* message = MakeButton("MessageButton", canvas, {0, 0}, {140, 40}, {60, 44}, "\u2709", [table] {
        if (table) table->TestChat();
    });
    game->MessageButton = message->gameObject();
    chat->MessageButton = message->gameObject();
    // The session decides whether chat is allowed and tells the message manager through this
    // event.
    session->ChatStatusFunction.Add([chatRef](bool allowed) {
        if (chatRef) chatRef->SetChatStatusCallback(allowed);
    });

    // Both dialogs come from this helper and so lie at the same place; the caller stores the
    // returned component.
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
    parts->messageDialog = game->MessageDialog = dialog("MessageDialog");
    parts->errorDialog = game->ErrorDialog = dialog("ErrorDialog");
    // Has to follow the line above, or the chat would copy an empty field.
    chat->ErrorDialog = game->ErrorDialog;

    // ---- scene wiring ----
    engine::Ref<AbstractRuleBasedPlayer> botRef(bot);
    // Joins the bot to the table: each posted card reaches its observation, a reset clears its
    // round data, and its chosen card returns through PlayCardCallback to PlayBotCard.
    game->PostCardEvent.Add([botRef](std::uint8_t card) {
        if (AbstractRuleBasedPlayer* b = botRef.get()) b->CardHasBeenPlayed(card);
    });
    game->ResetEvent.Add([botRef] {
        if (AbstractRuleBasedPlayer* b = botRef.get()) b->ResetRoundData();
    });
    bot->PlayCardCallback.Add([table](std::uint8_t card) {
        if (table) table->PlayBotCard(card);
    });
    // The animator knows nothing of the game; it reports finished animations and clicked cards,
    // and the table decides what follows.
    animator->OnAllAnimationsFinished.Add([table] {
        if (table) table->AllAnimationsFinished();
    });
    animator->OnCardClicked.Add([table](Card* card) {
        if (table) table->OnCardSelected(card);
    });

    parts->game = game;
    parts->animator = animator;
    parts->data = data;
    parts->bot = bot;
    parts->states = states;
    parts->timer = timer;
    parts->session = session;
    parts->chat = chat;

    // The animation object goes first, so it is already active when the table's start-up code
    // runs. Moving either call above the wiring would start the components with unset fields.
    animGo->SetActive(true);
    tableGo->SetActive(true);
}

// Hands the app a function that builds the scene, under the name the root object also carries.
void RegisterMultiPlayerScene(engine::App& app) {
    app.RegisterScene(MultiPlayerSceneName, [](engine::App& a) { BuildMultiPlayerScene(a); });
}

}  // namespace Hokm
