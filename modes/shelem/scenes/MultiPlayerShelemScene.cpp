#include "modes/shelem/scenes/MultiPlayerShelemScene.h"

#include <string>
#include <vector>

#include "core/animation/CardAnimator.h"
#include "core/cards/Card.h"
#include "core/diagnostics/NetworkStats.h"
#include "core/online/StateManager.h"
#include "core/online/TimeManager.h"
#include "core/seats/CardPlayer.h"
#include "core/services/ProfilePanelOperations.h"
#include "core/widgets/ChatPanel.h"
#include "core/widgets/MessageManager.h"
#include "core/widgets/ScoreEffect.h"
#include "core/widgets/SpectatorListEntry.h"
#include "core/widgets/SummeryEntry.h"
#include "core/widgets/WaitingForHost.h"
#include "modes/session/Netcode.h"
#include "modes/shelem/MultiplayerBidding.h"
#include "modes/shelem/MultiplayerGame.h"
#include "modes/shelem/RuleBasedReader.h"
#include "modes/shelem/ShelemDataManager.h"
#include "modes/shelem/ShelemRuleBasedPlayer.h"
#include "modes/shelem/scenes/SinglePlayerShelemScene.h"
#include "platform/engine/App.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/UI.h"

namespace Shelem {

namespace {

using engine::Color;
using engine::GameObject;
using engine::Vec2;

// ---- screen layout (pixels of a 1280 x 720 screen, anchored to its edges) ----
struct Place {
    Vec2 anchor;
    Vec2 pos;
};
constexpr std::array<Place, 4> kIcons{Place{{0, 0}, {90, 160}}, Place{{1, 0.5f}, {-70, 190}},
                                      Place{{0.5f, 1}, {-250, -70}}, Place{{0, 0.5f}, {70, 190}}};
constexpr float kIconSize = 84;
const Color kInk(0.1f, 0.1f, 0.1f, 1);
const Color kPanel(0.95f, 0.95f, 0.9f, 0.95f);

GameObject* Panel(GameObject* parent, const std::string& name, Vec2 anchor, Vec2 pos, Vec2 size, Color color = kPanel) {
    GameObject* go = table::Rect(name, parent, anchor, pos, size);
    go->AddComponent<ui::Image>("Panel")->color = color;
    return go;
}

}  // namespace

using namespace table;

MultiPlayerSceneParts* MultiPlayerSceneParts::Find() { return GameObject::FindObjectOfType<MultiPlayerSceneParts>(); }

void BuildMultiPlayerScene(engine::App&) {
    ui::SortingLayers::Set({"Default", "Card", "LastCardTrick"});
    GameObject* root = GameObject::Create(MultiPlayerSceneName);
    auto* parts = root->AddComponent<MultiPlayerSceneParts>();
    auto* screenAnimation = root->AddComponent<ui::Animator>();

    const table::TableBase base = BuildTableBase(root);
    ShelemDataManager* data = base.data;
    RuleBasedReader* reader = base.reader;
    ShelemRuleBasedPlayer* bot = base.bot;
    GameObject* templates = base.templates;
    GameObject* animGo = base.animGo;
    CardAnimator* animator = base.animator;
    const std::array<GameObject*, 4>& seatAnchors = base.seatAnchors;
    const std::array<GameObject*, 4>& crownAnchors = base.crownAnchors;
    GameObject* crown = base.crown;

    // ---- the table, its snapshot queue, turn timer and room session (inactive until wired) ----
    GameObject* tableGo = GameObject::Create("Table", root);
    tableGo->SetActive(false);
    auto* game = tableGo->AddComponent<MultiplayerGame>();
    // After the table on its object: the table's first frame comes before the first replay.
    auto* states = tableGo->AddComponent<StateManager>();
    auto* timer = tableGo->AddComponent<TimeManager>();
    auto* session = tableGo->AddComponent<Netcode>();
    auto* stats = tableGo->AddComponent<NetworkStats>();
    engine::Ref<MultiplayerGame> g(game);

    game->DataManager = data;
    game->Animator = animator;
    game->MyRuleBasedPlayer = bot;
    game->BotReader = reader;
    game->Crown = crown;
    game->ScreenAnimation = screenAnimation;
    game->MyStateManager = states;
    game->MyTimeManager = timer;
    game->NetworkManager = session;
    game->ShelemStat = stats;
    game->ProfilePanelOpr = GameObject::Create("ProfilePanel", root)->AddComponent<ProfilePanelOperations>();
    for (int i = 0; i < 4; ++i) {
        game->Players[i] = seatAnchors[i];
        game->Crowns[i] = crownAnchors[i];
    }
    states->game = game;
    states->DataManager = data;
    timer->MultiGame = game;
    timer->DataManager = data;
    timer->MyRuleBasedPlayer = bot;
    timer->NetworkManager = session;
    engine::Ref<RuleBasedReader> readerRef(reader);
    timer->MyRuleBasedReader = [readerRef](GameMode mode) {
        return readerRef ? readerRef->RequestDiscard(mode) : std::vector<std::uint8_t>{};
    };
    session->MultiGame = game;
    session->MyTimeManager = timer;
    session->DataManager = data;

    // ---- widgets ----
    GameObject* canvas = GameObject::Create("Canvas", root);
    auto* bidding = GameObject::Create("Bidding", canvas)->AddComponent<MultiplayerBidding>();
    bidding->game = game;
    bidding->MyTimeManager = timer;
    game->bidding = bidding;

    GameObject* indicators = GameObject::Create("ConnectionStatus", canvas);
    for (int i = 0; i < 4; ++i) {
        const std::string n = std::to_string(i);
        const Place p = kIcons[i];
        GameObject* team = Rect("TeamColor" + n, canvas, p.anchor, p.pos, {kIconSize + 10, kIconSize + 10});
        game->TeamColor[i] = team->AddComponent<ui::Image>("Team");
        GameObject* icon = Rect("PlayerIcon" + n, canvas, p.anchor, p.pos, {kIconSize, kIconSize});
        game->ProfileImages[i] = icon->AddComponent<ui::Image>("Picture/Bot");
        // A click on a seat: a watcher's seat request or a profile.
        auto* seatButton = icon->AddComponent<ui::Button>();
        seatButton->onClick.Add([g, i] {
            if (g) g->ClickOnPosition(i);
        });
        parts->seatButtons[i] = seatButton;
        bidding->PlayerIcon[i] = icon;
        animator->PlayerIcons[i] = icon;
        auto* shade = Rect("ProfileShadow" + n, icon, {0.5f, 0.5f}, {0, 0}, {kIconSize, kIconSize})
                          ->AddComponent<ui::Image>("Shadow");
        shade->color = Color(0, 0, 0, 0);
        animator->ProfileShadow[i] = shade;
        game->PlayerNames[i] = Label(canvas, "PlayerName" + n, p.anchor, {p.pos.x, p.pos.y - 62}, {160, 30}, "", 20);
        auto* shadowImg = Rect("BidShadow" + n, canvas, p.anchor, {p.pos.x, p.pos.y + 66}, {120, 36})
                              ->AddComponent<ui::Image>("BidShadow");
        shadowImg->color = Color(0, 0, 0, 0);
        bidding->BidShadow[i] = shadowImg;
        bidding->BidText[i] = Label(canvas, "BidText" + n, p.anchor, {p.pos.x, p.pos.y + 66}, {120, 36}, "", 22);
        game->PlayerScores[i] = Label(canvas, "PlayerScore" + n, p.anchor, {p.pos.x + 90, p.pos.y}, {90, 30}, "", 22);
        game->ScoreEffectValue[i] =
            Label(canvas, "ScoreEffectValue" + n, p.anchor, {p.pos.x + 90, p.pos.y - 30}, {90, 30}, "", 18);

        auto* light = Rect("Connection" + n, indicators, p.anchor, {p.pos.x - 48, p.pos.y + 48}, {16, 16})
                          ->AddComponent<ui::Image>("Dot");
        light->color = Netcode::BotSeat;
        session->ConnectionStatus[i] = light;
        GameObject* giveUp = Label(canvas, "GiveUpSign" + n, p.anchor, {p.pos.x + 48, p.pos.y + 48}, {40, 30},
                                   "\u2691", 24, Color(1, 1, 1, 1))
                                 ->gameObject();
        giveUp->SetActive(false);
        game->GiveUpSign[i] = giveUp;

        auto* bar = Rect("TimeBar" + n, canvas, p.anchor, {p.pos.x, p.pos.y - 46}, {kIconSize, 8})
                        ->AddComponent<ui::ProgressBar>();
        bar->loadingBar = Rect("Fill", bar->gameObject(), {0, 0.5f}, {0, 0}, {kIconSize, 8})->AddComponent<ui::Image>("Bar");
        timer->TimeBar[i] = bar;
        session->WaitingListPositions[i] =
            Rect("WaitingListPosition" + n, canvas, p.anchor, {p.pos.x, p.pos.y + 100}, {120, 30});
    }

    game->TeamText[0] = Label(canvas, "TeamText0", {0, 1}, {80, -30}, {140, 30}, "", 22);
    game->TotalScore[0] = Label(canvas, "TotalScore0", {0, 1}, {80, -62}, {140, 30}, "0", 26);
    game->TeamText[1] = Label(canvas, "TeamText1", {0, 1}, {230, -30}, {140, 30}, "", 22);
    game->TotalScore[1] = Label(canvas, "TotalScore1", {0, 1}, {230, -62}, {140, 30}, "0", 26);
    game->HighestBid = Label(canvas, "HighestBid", {1, 1}, {-120, -30}, {220, 30}, "", 24, Color(1, 0.85f, 0.3f, 1));
    game->ConfigText = Label(canvas, "ConfigText", {1, 0}, {-200, 20}, {380, 26}, "", 16);
    const std::array<const char*, 7> signs{"\u2660", "\u2666", "\u2663", "\u2665", "Naras", "Ace Naras", "Saras"};
    for (std::size_t i = 0; i < signs.size(); ++i) {
        ui::Text* sign = Label(canvas, "TrumpSign" + std::to_string(i), {1, 1}, {-120, -70}, {180, 40}, signs[i], 34,
                               i == 1 || i == 3 ? Color(0.9f, 0.2f, 0.2f, 1) : Color::white());
        sign->gameObject()->SetActive(false);
        game->TrumpSigns[i] = sign->gameObject();
    }
    ui::Text* waiting = Label(canvas, "WaitingForTheLeader", {0.5f, 0.5f}, {0, 120}, {500, 36}, "...", 24);
    waiting->gameObject()->SetActive(false);
    game->WaitingForTheLeader = waiting->gameObject();

    // Discards.
    game->DiscardInfo = Label(canvas, "DiscardInfo", {0.5f, 0}, {0, 250}, {600, 32}, "", 22);
    ui::Button* discard = Button(canvas, "DiscardButton", {0.5f, 0}, {0, 205}, {200, 52}, "OK", [g] {
        if (g) g->OnDiscardClicked();
    });
    discard->gameObject()->SetActive(false);
    game->DiscardButton = discard->gameObject();
    parts->discardButton = discard;

    // The mode and trump chooser.
    GameObject* modes = Panel(canvas, "GameModes", {0.5f, 0.5f}, {0, 60}, {560, 200});
    for (int s = 0; s < 4; ++s)
        parts->suitButtons[s] = Button(modes, "Suit" + std::to_string(s), {0.5f, 0.5f}, {(s - 1.5f) * 120, 45},
                                       {110, 60}, signs[s], [g, s] {
                                           if (g) g->OnNormalModeSelected(s);
                                       });
    parts->sarasButton = Button(modes, "Saras", {0.5f, 0.5f}, {0, -45}, {150, 56}, "Saras", [g] {
        if (g) g->OnSarasModeSelected();
    });
    parts->narasButton = Button(modes, "Naras", {0.5f, 0.5f}, {-170, -45}, {150, 56}, "Naras", [g] {
        if (g) g->OnNaresModeSelected();
    });
    parts->aceNarasButton = Button(modes, "AceNaras", {0.5f, 0.5f}, {170, -45}, {150, 56}, "Ace Naras", [g] {
        if (g) g->OnAceNaresModeSelected();
    });
    parts->narasButton->gameObject()->SetActive(false);
    parts->aceNarasButton->gameObject()->SetActive(false);
    game->NaresButtons = {parts->narasButton->gameObject(), parts->aceNarasButton->gameObject()};
    modes->SetActive(false);
    game->GameModes = modes;

    // The bidding controls.
    GameObject* tools = Panel(canvas, "MyBidTools", {0.5f, 0.5f}, {0, 20}, {720, 260});
    GameObject* buttons = Rect("ButtonParent", tools, {0.5f, 0.5f}, {0, 30}, {700, 180});
    AddBidButtonGrid(buttons);
    engine::Ref<Bidding> b(bidding);
    Button(tools, "Lower", {0.5f, 0}, {-240, 30}, {90, 44}, "-", [b] {
        if (b) b->Lower();
    });
    Button(tools, "Higher", {0.5f, 0}, {-140, 30}, {90, 44}, "+", [b] {
        if (b) b->Higher();
    });
    parts->confirmBidButton = Button(tools, "Confirm", {0.5f, 0}, {140, 30}, {120, 44}, "OK", [b] {
        if (b) b->OnBidSelected();
    });
    parts->passBidButton = Button(tools, "PassStepper", {0.5f, 0}, {260, 30}, {100, 44}, "Pass", [b] {
        if (b) b->OnPassSelected();
    });
    tools->SetActive(false);
    bidding->MyBidTools = tools;
    bidding->ButtonParent = buttons;
    bidding->ButtonActive = BidTemplate(templates, "ButtonActive", true, Color(1, 1, 1, 1));
    bidding->ButtonDisable = BidTemplate(templates, "ButtonDisable", false, Color(0.6f, 0.6f, 0.6f, 1));
    bidding->ButtonPass = BidTemplate(templates, "ButtonPass", true, Color(1, 0.85f, 0.5f, 1));

    // Settings and pause: the pause overlay shares the settings canvas.
    GameObject* settings = Panel(canvas, "SettingCanvas", {0.5f, 0.5f}, {0, 0}, {420, 260});
    engine::Ref<GameObject> settingsRef(settings);
    GameObject* content = Rect("SettingContent", settings, {0.5f, 0.5f}, {0, 0}, {420, 260});
    game->ExitMessage = Label(content, "ExitMessage", {0.5f, 1}, {0, -50}, {380, 60}, "", 22, kInk);
    game->ExitButton = Button(content, "Exit", {0.5f, 0}, {-90, 50}, {150, 52}, "Exit", [g] {
                           if (g) g->OnQuit();
                       })->gameObject();
    Button(content, "Close", {0.5f, 0}, {90, 50}, {150, 52}, "Close", [settingsRef] {
        if (settingsRef) settingsRef->SetActive(false);
    });
    parts->giveUpButton = Button(content, "GiveUp", {0.5f, 1}, {0, -110}, {200, 48}, "Give up", [g] {
        if (g) g->IGiveUp();
    });
    game->GiveUpButton = parts->giveUpButton->gameObject();
    ui::Text* pauseMessage = Label(settings, "PauseMessage", {0.5f, 0.5f}, {0, 40}, {380, 60}, "", 24, kInk);
    engine::Ref<TimeManager> timerRef(timer);
    Button(settings, "ResumeGame", {0.5f, 0}, {0, 20}, {160, 44}, "Resume", [timerRef] {
        if (timerRef) timerRef->ResumeTheGame();
    });
    settings->SetActive(false);
    game->SettingCanvas = settings;
    timer->SettingCanvas = settings;
    timer->SettingContent = content;
    timer->PauseMessage = pauseMessage;
    game->SettingButton = Button(canvas, "SettingButton", {1, 1}, {-40, -110}, {60, 44}, "\u2630", [settingsRef] {
                              if (settingsRef) settingsRef->SetActive(true);
                          })->gameObject();
    game->ResumeButton = Button(canvas, "PauseButton", {1, 1}, {-110, -110}, {60, 44}, "\u23f8", [timerRef] {
                             if (timerRef) timerRef->PauseTheGame(false);
                         })->gameObject();
    game->ResumeButton->SetActive(false);
    ui::Button* lastTrick = Button(canvas, "LastTrickButton", {1, 0}, {-90, 70}, {150, 48}, "Last trick", [g] {
        if (g) g->ShowLastTrick();
    });
    lastTrick->gameObject()->SetActive(false);
    game->LastTrickButton = lastTrick->gameObject();

    // The table lock (a friendly table's creator may press them).
    parts->lockButton = Button(canvas, "LockButton", {0, 0}, {60, 40}, {60, 44}, "\U0001F512", [g] {
        if (g) g->LockTheTable();
    });
    parts->unlockButton = Button(canvas, "UnlockButton", {0, 0}, {60, 40}, {60, 44}, "\U0001F513", [g] {
        if (g) g->LockTheTable();
    });
    parts->lockButton->interactable = false;
    parts->unlockButton->interactable = false;
    game->LockButton = parts->lockButton->gameObject();
    game->UnlockButton = parts->unlockButton->gameObject();

    // Waiting for the host, and the panel of a table that cannot be reached again.
    GameObject* waitHost = Panel(canvas, "WaitingForTheHost", {0.5f, 0.5f}, {0, 0}, {460, 180});
    auto* countdown = waitHost->AddComponent<WaitingForHost>();
    countdown->TimeText = Label(waitHost, "Time", {0.5f, 0.5f}, {0, -20}, {200, 40}, "", 26, kInk);
    Label(waitHost, "Text", {0.5f, 1}, {0, -40}, {420, 40}, "...", 22, kInk);
    waitHost->SetActive(false);
    game->WaitingForTheHost = waitHost;
    timer->WaitingForTheHost = waitHost;
    session->WaitingForTheHost = waitHost;
    parts->waitingForHost = waitHost;
    GameObject* disconnected = Panel(canvas, "DisconnectPanel", {0.5f, 0.5f}, {0, 0}, {460, 180});
    Button(disconnected, "Back", {0.5f, 0}, {0, 30}, {160, 48}, "OK", [g] {
        if (g) g->OnQuit();
    });
    disconnected->SetActive(false);
    session->DisconnectPanel = disconnected;

    // The watcher list.
    GameObject* watchers = Rect("SpectatorContent", canvas, {1, 1}, {-200, -160}, {300, 40});
    session->SpectatorContent = watchers;
    GameObject* watcherRow = Rect("SpectatorEntry", templates, {0.5f, 0.5f}, {0, 0}, {80, 40});
    auto* watcherEntry = watcherRow->AddComponent<SpectatorListEntry>();
    watcherEntry->ProfileImage = watcherRow->AddComponent<ui::Image>("Picture/Bot");
    watcherEntry->PlayerNameText = Label(watcherRow, "Name", {0.5f, 0}, {0, -12}, {120, 20}, "", 14);
    session->SpectatorPrefab = watcherRow;

    // Table chat.
    GameObject* chatGo = GameObject::Create("TableChat", canvas);
    auto* chat = chatGo->AddComponent<MessageManager>();
    chat->MultiGame = game;
    chat->ProfilePanelOpr = game->ProfilePanelOpr;
    GameObject* chatPanelGo = Panel(canvas, "ChatPanel", {0.5f, 0}, {0, -400}, {700, 260});
    auto* chatPanel = chatPanelGo->AddComponent<ChatPanel>();
    chatPanel->ProfilePanel = game->ProfilePanelOpr;
    chatPanel->OpenPosition = {0, -3, 0};
    chatPanel->ClosePosition = {0, -20, 0};
    engine::Ref<MessageManager> chatRef(chat);
    chatPanel->SendEmojiEvent.Add([chatRef](std::uint8_t e) {
        if (chatRef) chatRef->OnSendEmojiClicked(e);
    });
    chatPanel->SendChatEvent.Add([chatRef](int slot) {
        if (chatRef) chatRef->OnSendChatClicked(slot);
    });
    game->GameChatPanel = chatPanel;
    engine::Ref<ChatPanel> chatPanelRef(chatPanel);
    ui::Button* message = Button(canvas, "MessageButton", {0, 0}, {140, 40}, {60, 44}, "\u2709", [chatPanelRef] {
        if (chatPanelRef) chatPanelRef->OpenChatPanel();
    });
    game->MessageButton = message->gameObject();
    chat->MessageButton = message->gameObject();
    session->ChatStatusFunction.Add([chatRef](bool allowed) {
        if (chatRef) chatRef->SetChatStatusCallback(allowed);
    });

    // Dialogs.
    parts->messageDialog = game->MessageDialog = MakeDialog<ui::NotificationDialog>(canvas, "MessageDialog", {520, 180});
    parts->errorDialog = game->ErrorDialog = MakeDialog<ui::NotificationDialog>(canvas, "ErrorDialog", {520, 180});
    game->MessageDialog->timer = 2.5f;
    game->ErrorDialog->timer = 2.5f;
    game->MessageDialog->gameObject()->SetActive(false);
    game->ErrorDialog->gameObject()->SetActive(false);
    bidding->ErrorDialog = game->ErrorDialog;
    chat->ErrorDialog = game->ErrorDialog;

    // The score window, its round scores and the summary.
    GameObject* scoreGo = Rect("ScoreWindow", canvas, {0.5f, 0.5f}, {0, 30}, {620, 360});
    auto* score = scoreGo->AddComponent<ui::ModalWindow>();
    score->descriptionObject = Label(scoreGo, "Description", {0.5f, 1}, {0, -60}, {560, 40}, "", 24, kInk);
    game->ScoreDescription = score->descriptionObject;
    game->ScoreLeaderName = Label(scoreGo, "LeaderName", {0.5f, 1}, {0, -110}, {560, 36}, "", 22, kInk);
    game->PlayerScoresObject = Rect("RoundScores", scoreGo, {0.5f, 0.5f}, {0, -20}, {560, 80});
    ui::Button* ok = Button(scoreGo, "Ok", {0.5f, 0}, {0, 50}, {160, 52}, "OK", [] {});
    score->confirmButton = ok;
    score->onConfirm.Add([g] {
        if (g) g->OnOkClicked();
    });
    scoreGo->SetActive(false);
    game->ScoreWindow = score;
    parts->scoreWindow = score;

    GameObject* effectGo = GameObject::Create("ScoreEffect", canvas);
    auto* effect = effectGo->AddComponent<ScoreEffect>();
    for (int t = 0; t < 2; ++t) {
        effect->ScoreBox[t] = game->TotalScore[t]->gameObject();
        effect->ScoreText[t] = game->TotalScore[t];
    }
    game->ScoreEffectManager = effect;

    GameObject* summaryPanel = Panel(canvas, "Summary", {0.5f, 0.5f}, {0, 0}, {700, 420});
    GameObject* rows = Rect("SummeryEntryContent", summaryPanel, {0.5f, 0.5f}, {0, -20}, {680, 340});
    auto* list = rows->AddComponent<ui::ScrollList>();
    list->rowHeight = 34;
    list->viewportHeight = 340;
    engine::Ref<GameObject> summaryRef(summaryPanel);
    Button(summaryPanel, "Close", {0.5f, 0}, {0, 24}, {120, 40}, "OK", [summaryRef] {
        if (summaryRef) summaryRef->SetActive(false);
    });
    summaryPanel->SetActive(false);
    game->SummeryEntryContent = rows;
    game->originalPosition = rows;
    GameObject* rowTemplate = Rect("SummeryEntry", templates, {0.5f, 1}, {0, 0}, {680, 34});
    auto* entry = rowTemplate->AddComponent<SummeryEntry>();
    const std::array<const char*, 7> columns{"Icon", "Leader", "Bid", "Earned", "Lost", "TotalUs", "TotalThem"};
    std::array<ui::Text*, 7> cells{};
    for (std::size_t c = 0; c < columns.size(); ++c)
        cells[c] = Label(rowTemplate, columns[c], {0, 0.5f}, {50 + 95.0f * c, 0}, {90, 30}, "", 18, kInk);
    entry->Icon = cells[0];
    entry->Leader = cells[1];
    entry->Bid = cells[2];
    entry->Earned = cells[3];
    entry->Lost = cells[4];
    entry->TotalUs = cells[5];
    entry->TotalThem = cells[6];
    game->SummeryEntryPrefab = rowTemplate;
    ui::Button* summaryButton = Button(canvas, "SummeryButton", {1, 0}, {-90, 125}, {150, 48}, "Summary", [summaryRef] {
        if (summaryRef) summaryRef->SetActive(true);
    });
    summaryButton->gameObject()->SetActive(false);
    game->SummeryButton = summaryButton->gameObject();

    GameObject* celebration = Label(canvas, "Celebration", {0.5f, 1}, {0, -140}, {600, 60}, "\u2605 \u2605 \u2605", 48,
                                    Color(1, 0.85f, 0.3f, 1))
                                  ->gameObject();
    celebration->SetActive(false);
    game->Celebration = celebration;

    // ---- scene wiring ----
    table::WireTable(game, animator, reader, bot);

    parts->game = game;
    parts->bidding = bidding;
    parts->animator = animator;
    parts->data = data;
    parts->reader = reader;
    parts->bot = bot;
    parts->states = states;
    parts->timer = timer;
    parts->session = session;
    parts->chat = chat;

    animGo->SetActive(true);
    tableGo->SetActive(true);
}

void RegisterMultiPlayerScene(engine::App& app) {
    app.RegisterScene(MultiPlayerSceneName, [](engine::App& a) { BuildMultiPlayerScene(a); });
}

}  // namespace Shelem
