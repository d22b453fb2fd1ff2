#pragma once
// The panels only an online table has, alike at both games: the settings with the pause overlay,
// the table lock, waiting for the host and the lost-table panel, the watcher list, the table chat,
// and each seat's connection light, give-up mark, turn bar and waiting-list spot.
#include <array>
#include <string>

#include "core/online/StateManager.h"
#include "core/online/TimeManager.h"
#include "core/widgets/ChatPanel.h"
#include "core/widgets/MessageManager.h"
#include "core/widgets/SpectatorListEntry.h"
#include "core/widgets/WaitingForHost.h"
#include "modes/session/Netcode.h"
#include "modes/session/panels/TableWidgets.h"
#include "modes/session/panels/TableWiring.h"

namespace TableScene {

// An online table with its snapshot queue, turn timer and room session.
template <class OnlineGame>
struct OnlineTableObjects {
    OnlineGame* game = nullptr;
    StateManager* states = nullptr;
    TimeManager* timer = nullptr;
    Netcode* session = nullptr;
};

// The online table under the root, inactive, with the queue, timer and session on its object,
// wired to the table and each other.
template <class OnlineGame>
OnlineTableObjects<OnlineGame> CreateOnlineTable(engine::GameObject* root, AbstractDataManager* data,
                                                 AbstractRuleBasedPlayer* bot) {
    OnlineTableObjects<OnlineGame> t;
    t.game = CreateTable<OnlineGame>(root);
    // After the table on its object: the table's first frame comes before the first replay.
    t.states = t.game->gameObject()->template AddComponent<StateManager>();
    t.timer = t.game->gameObject()->template AddComponent<TimeManager>();
    t.session = t.game->gameObject()->template AddComponent<Netcode>();
    t.game->MyStateManager = t.states;
    t.game->MyTimeManager = t.timer;
    t.game->NetworkManager = t.session;
    WireOnlineTable(t.game, data, bot, t.states, t.timer, t.session);
    return t;
}

// Where a game puts the online widgets that differ between the games.
struct RoomLayout {
    float topButtonsY = -110;            // the settings and pause buttons below the top right corner
    const char* settingsTitle = nullptr;  // none: no title
    engine::Vec2 exitMessagePos{0, -50}, exitMessageSize{380, 60};
    float exitMessageFont = 22;
    engine::Vec2 exitPos{-90, 50}, closePos{90, 50}, sideButtonSize{150, 52};
    const char* exitText = "Exit";
    engine::Vec2 giveUpAnchor{0.5f, 1}, giveUpPos{0, -110};
    float watchersY = -160;
};

// Where one seat's online marks go.
struct SeatMarkPlaces {
    engine::GameObject* parent = nullptr;  // of the give-up mark, the turn bar and the waiting-list spot
    engine::Vec2 anchor{0.5f, 0.5f};
    engine::Vec2 light, giveUp, giveUpSize, bar, waiting;
    engine::Vec2 giveUpAnchor = anchor, barAnchor = anchor, waitingAnchor = anchor;
    float barWidth = 84;
};

struct SeatMarks {
    ui::Image* light = nullptr;
    engine::GameObject* giveUp = nullptr;
};

// A seat's online marks, handed to the timer and the room session.
inline SeatMarks AddSeatMarks(int seat, engine::GameObject* indicators, const SeatMarkPlaces& at, TimeManager* timer,
                              Netcode* session) {
    const std::string n = std::to_string(seat);
    SeatMarks m;
    m.light = Rect("Connection" + n, indicators, at.anchor, at.light, {16, 16})->AddComponent<ui::Image>("Dot");
    m.light->color = Netcode::BotSeat;
    session->ConnectionStatus[seat] = m.light;
    m.giveUp = Label(at.parent, "GiveUpSign" + n, at.giveUpAnchor, at.giveUp, at.giveUpSize, "\u2691", 24)->gameObject();
    m.giveUp->SetActive(false);
    auto* bar = Rect("TimeBar" + n, at.parent, at.barAnchor, at.bar, {at.barWidth, 8})->AddComponent<ui::ProgressBar>();
    // The fill grows from the left as the turn's time runs out; an empty bar shows nothing.
    auto* fill = Rect("Fill", bar->gameObject(), {0.5f, 0.5f}, {0, 0}, {at.barWidth, 8})->AddComponent<ui::Image>();
    fill->type = ui::ImageType::Filled;
    fill->fillMethod = ui::FillMethod::Horizontal;
    bar->loadingBar = fill;
    bar->SetValue(0);
    timer->TimeBar[seat] = bar;
    session->WaitingListPositions[seat] = Rect("WaitingListPosition" + n, at.parent, at.waitingAnchor, at.waiting, {120, 30});
    return m;
}

// What BuildRoomPanels made that the scene's parts keep.
struct RoomPanels {
    ui::Button* giveUpButton = nullptr;
    ui::Button* lockButton = nullptr;
    ui::Button* unlockButton = nullptr;
    engine::GameObject* waitingForHost = nullptr;
    MessageManager* chat = nullptr;
};

// Builds the online panels on `canvas` and hands them to the table, its timer and room session.
// The table is an online table of either game.
template <class OnlineGame>
RoomPanels BuildRoomPanels(engine::GameObject* canvas, engine::GameObject* templates, OnlineGame* game,
                           TimeManager* timer, Netcode* session, const PanelStyle& style, const RoomLayout& layout) {
    RoomPanels made;
    engine::Ref<OnlineGame> g(game);
    engine::Ref<TimeManager> timerRef(timer);

    // Settings and pause: the pause overlay shares the settings canvas.
    engine::GameObject* settings = Panel(canvas, "SettingCanvas", {0.5f, 0.5f}, {0, 0}, {420, 260}, style);
    engine::Ref<engine::GameObject> settingsRef(settings);
    engine::GameObject* content = Rect("SettingContent", settings, {0.5f, 0.5f}, {0, 0}, {420, 260});
    if (layout.settingsTitle)
        Label(content, "Title", {0.5f, 1}, {0, -30}, {400, 40}, layout.settingsTitle, 28, style.title, true);
    game->ExitMessage = Label(content, "ExitMessage", {0.5f, 1}, layout.exitMessagePos, layout.exitMessageSize, "",
                              layout.exitMessageFont, style.ink);
    game->ExitButton = Button(content, "Exit", {0.5f, 0}, layout.exitPos, layout.sideButtonSize, layout.exitText, [g] {
                           if (g) g->OnQuit();
                       })->gameObject();
    Button(content, "Close", {0.5f, 0}, layout.closePos, layout.sideButtonSize, "Close", [settingsRef] {
        if (settingsRef) settingsRef->SetActive(false);
    });
    made.giveUpButton = Button(content, "GiveUp", layout.giveUpAnchor, layout.giveUpPos, {200, 48}, "Give up", [g] {
        if (g) g->IGiveUp();
    });
    game->GiveUpButton = made.giveUpButton->gameObject();
    ui::Text* pauseMessage = Label(settings, "PauseMessage", {0.5f, 0.5f}, {0, 40}, {380, 60}, "", 24, style.ink);
    Button(settings, "ResumeGame", {0.5f, 0}, {0, 20}, {160, 44}, "Resume", [timerRef] {
        if (timerRef) timerRef->ResumeTheGame();
    });
    settings->SetActive(false);
    game->SettingCanvas = settings;
    timer->SettingCanvas = settings;
    timer->SettingContent = content;
    timer->PauseMessage = pauseMessage;
    game->SettingButton = Button(canvas, "SettingButton", {1, 1}, {-40, layout.topButtonsY}, {60, 44}, "\u2630",
                                 [settingsRef] {
                                     if (settingsRef) settingsRef->SetActive(true);
                                 })->gameObject();
    game->ResumeButton = Button(canvas, "PauseButton", {1, 1}, {-110, layout.topButtonsY}, {60, 44}, "\u23f8",
                                [timerRef] {
                                    if (timerRef) timerRef->PauseTheGame(false);
                                })->gameObject();
    game->ResumeButton->SetActive(false);

    // The table lock (a friendly table's creator may press them).
    made.lockButton = Button(canvas, "LockButton", {0, 0}, {60, 40}, {60, 44}, "\U0001F512", [g] {
        if (g) g->LockTheTable();
    });
    made.unlockButton = Button(canvas, "UnlockButton", {0, 0}, {60, 40}, {60, 44}, "\U0001F513", [g] {
        if (g) g->LockTheTable();
    });
    made.lockButton->interactable = false;
    made.unlockButton->interactable = false;
    game->LockButton = made.lockButton->gameObject();
    game->UnlockButton = made.unlockButton->gameObject();

    // Waiting for the host, and the panel of a table that cannot be reached again.
    engine::GameObject* waitHost = Panel(canvas, "WaitingForTheHost", {0.5f, 0.5f}, {0, 0}, {460, 180}, style);
    auto* countdown = waitHost->AddComponent<WaitingForHost>();
    countdown->TimeText = Label(waitHost, "Time", {0.5f, 0.5f}, {0, -20}, {200, 40}, "", 26, style.ink);
    Label(waitHost, "Text", {0.5f, 1}, {0, -40}, {420, 40}, "...", 22, style.ink);
    waitHost->SetActive(false);
    game->WaitingForTheHost = waitHost;
    timer->WaitingForTheHost = waitHost;
    session->WaitingForTheHost = waitHost;
    made.waitingForHost = waitHost;
    engine::GameObject* disconnected = Panel(canvas, "DisconnectPanel", {0.5f, 0.5f}, {0, 0}, {460, 180}, style);
    Button(disconnected, "Back", {0.5f, 0}, {0, 30}, {160, 48}, "OK", [g] {
        if (g) g->OnQuit();
    });
    disconnected->SetActive(false);
    session->DisconnectPanel = disconnected;

    // The watcher list.
    session->SpectatorContent = Rect("SpectatorContent", canvas, {1, 1}, {-200, layout.watchersY}, {300, 40});
    engine::GameObject* watcherRow = Rect("SpectatorEntry", templates, {0.5f, 0.5f}, {0, 0}, {80, 40});
    auto* watcherEntry = watcherRow->AddComponent<SpectatorListEntry>();
    watcherEntry->ProfileImage = watcherRow->AddComponent<ui::Image>("Picture/Bot");
    watcherEntry->PlayerNameText = Label(watcherRow, "Name", {0.5f, 0}, {0, -12}, {120, 20}, "", 14);
    session->SpectatorPrefab = watcherRow;

    // Table chat.
    auto* chat = engine::GameObject::Create("TableChat", canvas)->AddComponent<MessageManager>();
    chat->MultiGame = game;
    chat->ProfilePanelOpr = game->ProfilePanelOpr;
    auto* chatPanel = Panel(canvas, "ChatPanel", {0.5f, 0}, {0, -400}, {700, 260}, style)->AddComponent<ChatPanel>();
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
    made.chat = chat;
    return made;
}

}  // namespace TableScene
