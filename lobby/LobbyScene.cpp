/*
 * Builds the lobby as a tree of UI objects in code and wires each control to the lobby's main
 * component or to a panel component that reports to it. Build creates an inactive root and four
 * screen areas, then passes one build context through the helper functions, which add widgets
 * under those areas and store references in the lobby's fields. Further panels come from a list of
 * builders kept per app, filled by AddBuilder and run near the end of Build. The root is activated
 * last, so the lobby starts with its fields set. Register must run before the scene is loaded by
 * name.
 */
#include "lobby/LobbyScene.h"

#include <utility>

#include "core/constants/LobbyVar.h"
#include "core/services/LevelLoader.h"
#include "core/util/Utils.h"
#include "lobby/AccountPanels.h"
#include "lobby/Authentication.h"
#include "lobby/LobbyBottomPanel.h"
#include "lobby/LobbyEconomy.h"
#include "lobby/LobbySocial.h"
#include "lobby/NamePanel.h"
#include "lobby/LobbyMainPanel.h"
#include "lobby/LobbyTableView.h"
#include "lobby/LobbyTopPanel.h"
#include "lobby/LobbyWidgets.h"
#include "lobby/MultiPlayerRoom.h"
#include "lobby/SoloRoom.h"
#include "lobby/StartScene.h"
#include "platform/engine/Engine.h"
#include "platform/ui/UI.h"
#include "social/panels/FeedbackScene.h"

namespace {

using namespace LobbyUi;

// Kept through the app's Statics, so each app has its own list. Entries run in the order they were
// added, and nothing removes duplicates: two entries with one name both run.
struct Builders {
    std::vector<std::pair<std::string, LobbyPanelBuilder>> list;
};

// The phrase is used twice, as the text the button is created with and as the key handed to
// Translated. The handler is moved into the button, so whatever it captures must stay valid as
// long as the button does.
template <class Fn>
ui::Button* PhraseButton(engine::GameObject* parent, const std::string& name, engine::Vec2 anchor, engine::Vec2 pos,
                         engine::Vec2 size, const std::string& phrase, Fn fn) {
    return Translated(Button(parent, name, anchor, pos, size, phrase, std::move(fn)), phrase);
}

// Saves spelling out the template argument where a plain object pointer goes into one of the Ref
// fields.
engine::Ref<engine::GameObject> RefOf(engine::GameObject* go) { return engine::Ref<engine::GameObject>(go); }

// A caption over a selector with the given titles.
ui::HorizontalSelector* Selector(engine::GameObject* parent, const std::string& name, engine::Vec2 pos,
                                 const std::string& caption, const std::vector<std::string>& titles, int index,
                                 const std::string& titlesPhrase = {}) {
    // The row hangs from the parent's top centre, so pos.y is negative going down. With centre
    // positions in a row 520 wide, the caption covers 0 to 220 and the selector 250 to 510, which
    // leaves a gap of 30.
    auto* row = Rect(name + "Row", parent, {0.5f, 1}, pos, {520, 50});
    auto* cap = Translated(Label(row, "Caption", {0, 0.5f}, {110, 0}, {220, 44}, caption, 20), caption);
    cap->alignment = ui::TextAlignment::Left;
    auto* go = Rect(name, row, {1, 0.5f}, {-140, 0}, {260, 44});
    Fill(go, Bar());
    auto* s = go->AddComponent<ui::HorizontalSelector>();
    s->label = engine::Ref<ui::Text>(Label(go, "Label", {0.5f, 0.5f}, {0, 0}, {180, 40}, "", 20));
    for (const auto& t : titles) s->CreateNewItem(t);
    // The arrow handlers hold a Ref and test it before use instead of keeping the raw pointer.
    engine::Ref<ui::HorizontalSelector> ref(s);
    Button(go, "Previous", {0, 0.5f}, {22, 0}, {40, 40}, "<", [ref] {
        if (ref) ref->Previous();
    });
    Button(go, "Next", {1, 0.5f}, {-22, 0}, {40, 40}, ">", [ref] {
        if (ref) ref->Next();
    });
    if (!titlesPhrase.empty()) {
        // The titles in the player's language, from the phrase's comma-separated list.
        auto* key = go->AddComponent<LocalizationKey>();
        key->TranslatableHorizontalSelector = engine::Ref<ui::HorizontalSelector>(s);
        key->Name = titlesPhrase;
    }
    // The index is set after the items exist, because it has to name one of them, and without
    // notifying, so building the panel does not count as a choice by the player. UpdateUI is then
    // called explicitly to bring the label in line.
    s->SetIndexWithoutNotify(index);
    s->UpdateUI();
    return s;
}

// Uses the same row layout as Selector, so switches and selectors line up when stacked. The
// starting state is set without notifying; callers add their handler to the returned toggle
// afterwards and hear only later changes.
ui::Toggle* Switch(engine::GameObject* parent, const std::string& name, engine::Vec2 pos, const std::string& caption,
                   bool on) {
    auto* row = Rect(name + "Row", parent, {0.5f, 1}, pos, {520, 50});
    auto* cap = Translated(Label(row, "Caption", {0, 0.5f}, {110, 0}, {220, 44}, caption, 20), caption);
    cap->alignment = ui::TextAlignment::Left;
    auto* go = Rect(name, row, {1, 0.5f}, {-140, 0}, {44, 44});
    auto* t = go->AddComponent<ui::Toggle>();
    t->SetIsOnWithoutNotify(on);
    return t;
}

// The creation panel of one game: the settings of the kind and the create button.
engine::GameObject* BuildCreatePanel(LobbyBuildContext& c, const std::string& name, bool shelem) {
    LobbyMainPanel& lobby = c.lobby;
    // Handlers capture this Ref, not the local reference, since they run long after this function
    // has returned.
    engine::Ref<LobbyMainPanel> self(&lobby);
    engine::GameObject* panel = Panel(c.content, name, {0.5f, 0.5f}, {0, 0}, {640, 500}, Style());
    // Switched off before the component is added, so the component does not wake until the panel
    // is first shown, when its fields and events are in place.
    panel->SetActive(false);
    // The panel's controls reach the lobby through the settings panel's events.
    auto* settings = panel->AddComponent<MultiPlayerRoom>();
    engine::Ref<MultiPlayerRoom> room(settings);
    // These relays are the second half of the path: a widget calls the room's handler, the room
    // raises its event, and the event calls the lobby. A new setting that follows this path needs
    // both halves, the relay here and the widget handler further down.
    settings->EndScoreChange.Add([self](std::uint8_t v) {
        if (self) self->OnEndScoreChange(v);
    });
    settings->GameSpeedChange.Add([self](std::uint8_t v) {
        if (self) self->OnGameSpeedChange(v);
    });
    settings->GameScoreTypeChange.Add([self](std::uint8_t v) {
        if (self) self->OnGameScoreTypeChange(v);
    });
    settings->GameModeChange.Add([self](std::uint8_t v) {
        if (self) self->OnGameModeChange(v);
    });
    settings->MinimumLevelChange.Add([self](std::uint8_t v) {
        if (self) self->OnMinimumLevelChange(v);
    });
    settings->ChatStatusChange.Add([self](bool v) {
        if (self) self->OnChatStatusChange(v);
    });
    settings->TableStatusChange.Add([self](bool v) {
        if (self) self->OnTableStatusChange(v);
    });
    // The fee line fits a narrow gap. It covers 82 to 112 above the panel's bottom, the buttons
    // end at 80, and the lowest Shelem row ends at 113, so another row or a taller button would
    // overlap it.
    auto* fee = Rect("FeeObjects", panel, {0.5f, 0}, {0, 97}, {400, 30});
    Translated(Label(fee, "Caption", {0.5f, 0.5f}, {-80, 0}, {220, 30}, "PropertyEntryFee", 20), "PropertyEntryFee");
    settings->Fee = engine::Ref<ui::Text>(Label(fee, "Fee", {0.5f, 0.5f}, {110, 0}, {140, 30}, "", 22, Style().title, true));
    settings->FeeObjects = RefOf(fee);

    // Rect positions are centres: the settings block starts 20 below the panel's top.
    auto* friendly = Rect("FriendlyTableSettings", panel, {0.5f, 1}, {0, -210}, {640, 380});
    auto* pro = Rect("ProTableSettings", panel, {0.5f, 1}, {0, -210}, {640, 380});
    // Each call overwrites these two fields, so after both creation panels are built they point at
    // the groups of the later one. Build depends on this and sets them again for Shelem.
    lobby.FriendlyTableSettings = RefOf(friendly);
    lobby.ProTableSettings = RefOf(pro);

    float y = -30;
    // Returns the current position and then steps down one row: the calls give -30, -82, -134 and
    // so on. It has to be called once per row, in display order. Without the game mode row, Hokm's
    // first setting moves up to -30 and no gap is left.
    const auto row = [&y] {
        y -= 52;
        return engine::Vec2{0, y + 52};
    };
    if (shelem) {
        auto* mode = Selector(friendly, "GameMode", row(), "GameMode", {"Normal", "Joker", "Naras"}, 0, "GameModeOptions");
        mode->onValueChanged.Add([room](int v) {
            if (room) room->OnGameModeChange(v);
        });
    }
    std::vector<std::string> scores;
    // The two games offer different end scores, so the same index can mean a different score in
    // each. The titles are plain numbers, which is why this selector gets no phrase for translated
    // titles.
    const auto& table = shelem ? LobbyVar::NormalScore : LobbyVar::HokmScore;
    for (int s : table) scores.push_back(std::to_string(s));
    // EndScoreIndex is a position in the table, not a score, and has to be valid for both tables
    // because both panels start from it.
    auto* score = Selector(friendly, "EndScore", row(), "PropertyGameEnd", scores, lobby.EndScoreIndex);
    score->onValueChanged.Add([room](int v) {
        if (room) room->OnEndScoreChange(v);
    });
    if (shelem) lobby.ScoreSelector = engine::Ref<ui::HorizontalSelector>(score);
    // TimeOut serves directly as the selector index, so it must be 0, 1 or 2 to match the three
    // titles.
    auto* speed = Selector(friendly, "GameSpeed", row(), "PropertyGameSpeed", {"Normal", "Fast", "Very fast"}, lobby.TimeOut,
                          "PropertyGameSpeedOptions");
    speed->onValueChanged.Add([room](int v) {
        if (room) room->OnGameSpeedChange(v);
    });
    auto* scoring = Selector(friendly, "ScoreType", row(), "GameScoreType", {"Classic", "Modern"}, lobby.ScoreType,
                            "PropertyGameScoreTypeOptions");
    scoring->onValueChanged.Add([room](int v) {
        if (room) room->OnGameScoreTypeChange(v);
    });
    auto* chat = Switch(friendly, "ChatStatus", row(), "ChatStatus", lobby.ChatStatus);
    chat->onValueChanged.Add([room](bool v) {
        if (room) room->OnChatStatusChange(v);
    });
    auto* open = Switch(friendly, "TableStatus", row(), "TableStatus", lobby.OpenTable);
    open->onValueChanged.Add([room](bool v) {
        if (room) room->OnTableStatusChange(v);
    });
    // Unlike the other settings, this one goes straight to the lobby and does not pass through the
    // room's events.
    auto* spectate = Switch(friendly, "AllowSpectate", row(), "PropertyAllowSpectate", lobby.AllowSpectate);
    spectate->onValueChanged.Add([self](bool v) {
        if (self) self->OnSpectateToggleClicked(v);
    });

    // Pro tables have fixed settings; the player picks the game type and scoring only.
    float py = -30;
    if (shelem) {
        // Reports to the same room handler as the friendly group's selector, so the lobby receives
        // a mode change the same way from either group. The two selectors are separate widgets,
        // and changing one does not move the other here.
        auto* mode = Selector(pro, "ProGameMode", {0, py}, "GameMode", {"Normal", "Joker", "Naras"}, 0, "GameModeOptions");
        mode->onValueChanged.Add([room](int v) {
            if (room) room->OnGameModeChange(v);
        });
        py -= 52;
    }
    auto* proScoring = Selector(pro, "ProScoreType", {0, py}, "GameScoreType", {"Classic", "Modern"}, lobby.ScoreType,
                               "PropertyGameScoreTypeOptions");
    proScoring->onValueChanged.Add([room](int v) {
        if (room) room->OnGameScoreTypeChange(v);
    });
    // Sits one row below the scoring selector, at -82 for Hokm and -134 for Shelem. It is wired
    // like the other controls but starts hidden.
    auto* levelGo = Rect("LevelSelector", pro, {0.5f, 1}, {0, py - 52}, {10, 10});
    auto* level = levelGo->AddComponent<ui::Slider>(0.0f, 100.0f, 0.0f);
    level->wholeNumbers = true;
    level->onValueChanged.Add([room](float v) {
        if (room) room->OnMinimumLevelChange(v);
    });
    levelGo->SetActive(false);
    lobby.LevelSelector = engine::Ref<ui::Slider>(level);

    auto* create = Button(panel, "CreateButton", {0.5f, 0}, {110, 50}, {220, 60}, "Create", [self] {
        if (self) self->OnCreateRoomButtonClicked();
    });
    // The label starts empty and is not tied to a phrase; its text is reached through
    // ButtonCreateText. Both creation panels add an entry, so that list holds one label per panel.
    create->label = engine::Ref<ui::Text>(
        Label(create->gameObject(), "Label", {0.5f, 0.5f}, {0, 0}, {210, 56}, "", 26, engine::Color(0.12f, 0.12f, 0.15f, 1)));
    lobby.ButtonCreateText.push_back(create->label);
    PhraseButton(panel, "BackButton", {0.5f, 0}, {-110, 50}, {180, 60}, "Back", [self] {
        if (self) self->OnBackButtonClicked();
    });
    Button(panel, "HelpButton", {1, 1}, {-34, -34}, {48, 48}, "?", [self] {
        if (self) self->OnHelpButtonClicked();
    });
    return panel;
}

// A help overlay of one table kind.
engine::GameObject* Help(LobbyBuildContext& c, const std::string& name, const std::string& phrase) {
    engine::GameObject* go = Panel(c.overlay, name, {0.5f, 0.5f}, {0, 0}, {600, 220}, Style());
    Translated(Label(go, "Text", {0.5f, 1}, {0, -70}, {560, 110}, phrase, 22), phrase);
    // The OK button only hides the overlay, so the same object can be shown again through the
    // reference the lobby keeps.
    engine::Ref<engine::GameObject> ref(go);
    PhraseButton(go, "OkButton", {0.5f, 0}, {0, 40}, {160, 52}, "OK", [ref] {
        if (ref) ref->SetActive(false);
    });
    go->SetActive(false);
    return go;
}

// Header and footer must already exist with their final size, because each backdrop copies its
// bar's height. Both bars end up hidden, and the lobby shows them through TopPanel and
// BottomPanel.
void BuildBars(LobbyBuildContext& c) {
    LobbyMainPanel& lobby = c.lobby;
    // The bars reach past the sides of a wide window; their contents keep to the middle 1280.
    for (auto* bar : {c.header, c.footer})
        Panel(bar, "Backdrop", {0.5f, 0.5f}, {0, 0}, {4000, bar->GetComponent<ui::RectTransform>()->sizeDelta.y}, Bar());
    // Left of the footer's language button.
    auto* online = Rect("PlayersOnlineObject", c.footer, {1, 0.5f}, {-290, 0}, {230, 50});
    lobby.PlayersOnline = engine::Ref<ui::Text>(Label(online, "PlayersOnline", {0.5f, 0.5f}, {0, 0}, {230, 50}, "", 20));
    online->SetActive(false);
    lobby.PlayersOnlineObject = RefOf(online);
    lobby.TopPanel = RefOf(c.header);
    lobby.BottomPanel = RefOf(c.footer);
    c.header->SetActive(false);
    c.footer->SetActive(false);
}

void BuildHome(LobbyBuildContext& c) {
    LobbyMainPanel& lobby = c.lobby;
    engine::Ref<LobbyMainPanel> self(&lobby);
    engine::GameObject* home = Rect("RoomListPanel", c.content, {0.5f, 0.5f}, {0, 0}, {1200, 540});
    lobby.RoomListPanel = RefOf(home);
    // The table list goes here (its own builder); the main buttons stand on the left.
    auto* list = Panel(home, "TableList", {1, 0.5f}, {-370, 0}, {700, 520}, Style());
    Translated(Label(list, "Title", {0.5f, 1}, {0, -40}, {660, 44}, "TitleAvailable", 26, Style().title, true),
               "TitleAvailable");
    auto* menu = Rect("MainMenuButtons", home, {0, 0.5f}, {240, 0}, {440, 520});
    lobby.MainMenuButtons.push_back(RefOf(menu));
    struct Entry {
        const char* name;
        const char* phrase;
        void (LobbyMainPanel::*fn)();
    };
    float y = -50;
    for (const Entry& e : {Entry{"ProTableButton", "ProTable", &LobbyMainPanel::CreateProMatch},
                           Entry{"FriendlyTableButton", "FriendlyTable", &LobbyMainPanel::CreateFriendlyMatch},
                           Entry{"PrivateTableButton", "PrivateTable", &LobbyMainPanel::CreatePrivateMatch}}) {
        // The member pointer is copied out because the entries are temporaries that end with the
        // loop, while the click handler lives on with its button.
        auto fn = e.fn;
        PhraseButton(menu, e.name, {0.5f, 1}, {0, y}, {380, 70}, e.phrase, [self, fn] {
            if (self) (self.get()->*fn)();
        });
        y -= 90;
    }
    PhraseButton(menu, "SoloRoomButton", {0.5f, 1}, {0, y}, {380, 70}, "SoloPlay", [self] {
        if (self) self->OnSoloClick();
    });
    y -= 90;
    auto* rejoin = PhraseButton(menu, "RejoinButton", {0.5f, 1}, {0, y}, {380, 62}, "LobbyRejoin", [] {});
    // The button keeps its place at -410, the fifth in the column, but is hidden until something
    // activates it through RejoinButton.
    rejoin->gameObject()->SetActive(false);
    lobby.RejoinButton = RefOf(rejoin->gameObject());
    // The menu and the home panel are switched off separately, so both have to be active before
    // the buttons show.
    menu->SetActive(false);
    home->SetActive(false);
}

// The single-player panel of one game: its choices go to the stored preferences the table reads.
engine::GameObject* BuildSoloRoom(LobbyBuildContext& c, const std::string& name, bool shelem) {
    engine::Ref<LobbyMainPanel> self(&c.lobby);
    engine::GameObject* panel = Panel(c.content, name, {0.5f, 0.5f}, {0, 0}, {640, 420}, Style());
    // Off before SoloRoom is added, for the same reason as in the creation panels: the selectors
    // and fee fields are assigned further down.
    panel->SetActive(false);
    auto* solo = panel->AddComponent<SoloRoom>();
    engine::Ref<SoloRoom> room(solo);
    Translated(Label(panel, "Title", {0.5f, 1}, {0, -40}, {600, 44}, "SoloPlay", 28, Style().title, true), "SoloPlay");
    float y = -100;
    if (shelem) {
        auto* mode = Selector(panel, "SoloGameMode", {0, y}, "GameMode", {"Normal", "Joker", "Naras"}, 0, "GameModeOptions");
        mode->onValueChanged.Add([room](int v) {
            if (room) room->OnGameModeChange(v);
        });
        y -= 52;
        std::vector<std::string> scores;
        for (int v : LobbyVar::NormalScore) scores.push_back(std::to_string(v));
        // Starts on the third entry of NormalScore, so that table needs at least three. The index
        // is set silently, so the room is not told of this starting choice through the event.
        auto* end = Selector(panel, "SoloEndScore", {0, y}, "PropertyGameEnd", scores, 2);
        end->onValueChanged.Add([room](int v) {
            if (room) room->OnEndScoreChange(v);
        });
        // JokerSelector holds the end score selector, not the game mode one. It is set only for
        // Shelem, so code using it has to allow for an empty reference in the Hokm panel.
        solo->JokerSelector = engine::Ref<ui::HorizontalSelector>(end);
        y -= 52;
    }
    // Begins at index 1, Modern, whereas the creation panels begin at the lobby's own ScoreType.
    // It stands at -204 for Shelem and at -100 for Hokm, which has no rows above it.
    auto* scoring = Selector(panel, "SoloScoreType", {0, y}, "GameScoreType", {"Classic", "Modern"}, 1,
                             "PropertyGameScoreTypeOptions");
    scoring->onValueChanged.Add([room](int v) {
        if (room) room->OnScoreTypeChange(v);
    });
    solo->ScoreTypeSelector = engine::Ref<ui::HorizontalSelector>(scoring);
    auto* fee = Rect("FeeObjects", panel, {0.5f, 0}, {0, 130}, {400, 40});
    Translated(Label(fee, "Caption", {0.5f, 0.5f}, {-80, 0}, {220, 40}, "PropertyEntryFee", 20), "PropertyEntryFee");
    solo->Fee = engine::Ref<ui::Text>(Label(fee, "Fee", {0.5f, 0.5f}, {110, 0}, {140, 40}, "", 22, Style().title, true));
    solo->FeeObjects = RefOf(fee);
    PhraseButton(panel, "SoloPlayButton", {0.5f, 0}, {110, 50}, {220, 60}, "RoomStart", [self] {
        if (self) self->StartSoloPlay();
    });
    PhraseButton(panel, "SoloBackButton", {0.5f, 0}, {-110, 50}, {180, 60}, "Back", [self] {
        if (self) self->OnBackButtonClicked();
    });
    return panel;
}

void BuildError(LobbyBuildContext& c) {
    LobbyMainPanel& lobby = c.lobby;
    engine::Ref<LobbyMainPanel> self(&lobby);
    engine::GameObject* error = Panel(c.content, "ErrorPanel", {0.5f, 0.5f}, {0, 0}, {720, 360}, Style());
    // Left empty here; the message is written through ErrorText when there is something to report.
    lobby.ErrorText = engine::Ref<ui::Text>(Label(error, "ErrorText", {0.5f, 1}, {0, -90}, {660, 140}, "", 24));
    PhraseButton(error, "RetryButton", {0.5f, 0}, {0, 130}, {240, 60}, "Continue", [self] {
        if (self) self->RetryConnection();
    });
    // Offline the table against the bots still plays.
    PhraseButton(error, "ErrorSoloPlayButton", {0.5f, 0}, {0, 50}, {240, 60}, "SoloPlay", [self] {
        if (self) self->PlaySinglePlayer();
    });
    error->SetActive(false);
    lobby.ErrorPanel = RefOf(error);
}

void BuildIntro(LobbyBuildContext& c) {
    LobbyMainPanel& lobby = c.lobby;
    // The intro covers the lobby while the connection is made; "fade" takes it away, "Reset"
    // brings it back.
    auto* intro = Rect("LoadingImage", c.overlay, {0.5f, 0.5f}, {0, 0}, {4000, 4000});
    auto* picture = Panel(intro, "Picture", {0.5f, 0.5f}, {0, 0}, {4000, 4000},
                          {engine::Color(0.02f, 0.2f, 0.1f, 1), engine::Color::white(), engine::Color::white(), ""});
    // The animator sits on the outer object, which stays active, and only the picture inside is
    // switched. Hiding the outer object would also switch off the animator that has to react to
    // "Reset".
    auto* animator = intro->AddComponent<ui::Animator>();
    animator->AddState("Intro", 1, true);
    // Fade runs once for 0.4 and then moves on to Hidden by itself. The picture stays active
    // throughout the fade and is switched off only on entering Hidden; entering Intro again
    // switches it back on.
    animator->AddState("Fade", 0.4f, false, "Hidden");
    animator->AddState("Hidden", 1, true);
    animator->AddTransition("", "Fade", "fade");
    animator->AddTransition("", "Intro", "Reset");
    engine::Ref<engine::GameObject> pic(picture);
    animator->onStateEntered.Add([pic](const std::string& s) {
        if (pic) pic->SetActive(s != "Hidden");
    });
    lobby.LoadingImageAnimator = engine::Ref<ui::Animator>(animator);
    Label(picture, "Title", {0.5f, 0.5f}, {0, 120}, {900, 70}, "Shelem & Hokm", 52, engine::Color::white(), true);

    auto* barGo = Panel(picture, "LoadingBar", {0.5f, 0.5f}, {0, -40}, {600, 26}, Bar());
    auto* bar = barGo->AddComponent<ui::ProgressBar>();
    auto* fill = Rect("Fill", barGo, {0, 0.5f}, {0, 0}, {600, 26})->AddComponent<ui::Image>("Bar");
    fill->color = engine::Color(1, 0.85f, 0.35f, 1);
    bar->loadingBar = engine::Ref<ui::Image>(fill);
    // Progress is given on a scale up to 100, not as a fraction of 1.
    bar->SetMaxValue(100);
    lobby.LoadingBar = engine::Ref<ui::ProgressBar>(bar);
    lobby.LoadingText = engine::Ref<ui::Text>(Label(picture, "LoadingText", {0.5f, 0.5f}, {0, -90}, {600, 40}, "", 22));

    // A child of the overlay, not of the picture, so it can still be shown once the intro is
    // hidden.
    auto* loop = Label(c.overlay, "LoadingBarLoop", {0.5f, 0.5f}, {0, 0}, {300, 50}, "\u231B", 36);
    loop->gameObject()->SetActive(false);
    lobby.LoadingBarLoop = RefOf(loop->gameObject());
}

void BuildDialogs(LobbyBuildContext& c) {
    LobbyMainPanel& lobby = c.lobby;
    // Builds two identical dialogs and stores each through a pointer to its lobby field. Another
    // dialog of this kind needs only another pair in the list.
    for (auto [name, target] : {std::pair{"ErrorDialog", &lobby.ErrorDialog}, std::pair{"MessageDialog", &lobby.MessageDialog}}) {
        auto* go = Panel(c.overlay, name, {0.5f, 0.5f}, {0, 0}, {620, 200}, Style());
        auto* d = go->AddComponent<ui::NotificationDialog>();
        d->titleObject = engine::Ref<ui::Text>(Label(go, "Title", {0.5f, 1}, {0, -30}, {580, 40}, "", 24, Style().title, true));
        d->descriptionObject = engine::Ref<ui::Text>(Label(go, "Description", {0.5f, 0.5f}, {0, -15}, {580, 110}, "", 22));
        d->timer = 4;
        go->SetActive(false);
        *target = engine::Ref<ui::NotificationDialog>(d);
    }
    auto* coins = Panel(c.overlay, "GoToCoinConfirmation", {0.5f, 0.5f}, {0, 0}, {600, 220}, Style());
    Translated(Label(coins, "Text", {0.5f, 1}, {0, -70}, {560, 100}, "ErrorEnoughCoin", 22), "ErrorEnoughCoin");
    engine::Ref<engine::GameObject> coinsRef(coins);
    engine::Ref<LobbyMainPanel> self(&lobby);
    PhraseButton(coins, "StoreButton", {0.5f, 0}, {-110, 40}, {190, 52}, "LobbyStore", [self, coinsRef] {
        // The question closes before the store opens, so it does not stay on screen over it.
        if (coinsRef) coinsRef->SetActive(false);
        if (self) self->OpenPanel("Store");
    });
    PhraseButton(coins, "CloseButton", {0.5f, 0}, {110, 40}, {190, 52}, "Close", [coinsRef] {
        if (coinsRef) coinsRef->SetActive(false);
    });
    coins->SetActive(false);
    lobby.GoToCoinConfirmation = coinsRef;

    auto* quitGo = Panel(c.overlay, "QuitConfirmation", {0.5f, 0.5f}, {0, 0}, {560, 220}, Style());
    // Off before the component is added, so the dialog does not wake until its texts and buttons
    // are assigned. Both buttons get empty handlers here and are handed to the ConfirmDialog.
    quitGo->SetActive(false);
    auto* quit = quitGo->AddComponent<ui::ConfirmDialog>();
    quit->titleObject = engine::Ref<ui::Text>(Label(quitGo, "Title", {0.5f, 1}, {0, -30}, {520, 40}, "", 24, Style().title, true));
    quit->descriptionObject = engine::Ref<ui::Text>(Label(quitGo, "Description", {0.5f, 0.5f}, {0, 10}, {520, 70}, "", 22));
    quit->confirmButton = engine::Ref<ui::Button>(Translated(Button(quitGo, "YesButton", {0.5f, 0}, {-100, 40}, {170, 52}, "Yes", [] {}), "Yes"));
    quit->cancelButton = engine::Ref<ui::Button>(Translated(Button(quitGo, "NoButton", {0.5f, 0}, {100, 40}, {170, 52}, "No", [] {}), "No"));
    lobby.QuitConfirmation = engine::Ref<ui::ConfirmDialog>(quit);

    lobby.ProTableInfo = RefOf(Help(c, "ProTableInfo", "ProTableHelp"));
    lobby.FriendlyTableInfo = RefOf(Help(c, "FriendlyTableInfo", "FriendlyTableHelp"));
    lobby.PrivateTableInfo = RefOf(Help(c, "PrivateTableInfo", "PrivateTableHelp"));
}

// The menu's slide: the panels change half way through it.
void BuildMenuAnimator(LobbyBuildContext& c) {
    auto* animator = c.content->AddComponent<ui::Animator>();
    animator->AddState("Idle", 1, true);
    engine::Ref<LobbyMainPanel> self(&c.lobby);
    for (const char* s : {"Left", "Right"}) {
        animator->AddState(s, 0.3f, false, "Idle");
        // Trigger and state share one name, so firing "Left" plays the state "Left". After 0.3 the
        // slide returns to Idle.
        animator->AddTransition("", s, s);
        // ActivatePanel takes no argument, so the lobby must have settled which panel comes next
        // before the slide reaches 0.15.
        animator->AddEvent(s, 0.15f, [self] {
            if (self) self->ActivatePanel();
        });
    }
    c.lobby.MenuAnimator = engine::Ref<ui::Animator>(animator);
}

}  // namespace

// Takes effect at the next Build; a lobby that is already built does not change. The name is only
// stored, as Build does not read it.
void LobbyScene::AddBuilder(engine::App& app, std::string name, LobbyPanelBuilder builder) {
    app.Statics<Builders>().list.emplace_back(std::move(name), std::move(builder));
}

void LobbyScene::Build(engine::App& app) {
    // A lobby opened on its own (a test, the screenshot mode) still has its long-lived objects.
    StartScene::EnsureServices(app);
    StartScene::BuildBackdrop(app, engine::Color(0.02f, 0.16f, 0.12f, 1));

    // Inactive while it is wired: its Awake registers the panels set below.
    auto* root = engine::GameObject::Create("LobbyMainPanel");
    root->SetActive(false);
    auto* lobby = root->AddComponent<LobbyMainPanel>();
    auto* accounts = root->AddComponent<Authentication>();
    lobby->UserManager = accounts;

    // The context is a local of Build and refers to both components. Builders may use it while
    // they run, but a handler that outlives Build must hold its own Ref.
    LobbyBuildContext c{app, *lobby, *accounts};
    c.header = Rect("TopPanel", nullptr, {0.5f, 1}, {0, -HeaderHeight / 2}, {1280, HeaderHeight});
    c.footer = Rect("BottomPanel", nullptr, {0.5f, 0}, {0, FooterHeight / 2}, {1280, FooterHeight});
    // Fills the space between the bars. If the header were 100 high and the footer 60, the area
    // would be 560 high with its centre at -20, reaching from -300 to 260 on a screen that runs
    // from -360 to 360.
    c.content = Rect("Panels", nullptr, {0.5f, 0.5f}, {0, (FooterHeight - HeaderHeight) / 2},
                     {1280, 720 - HeaderHeight - FooterHeight});
    c.overlay = Rect("Overlay", nullptr, {0.5f, 0.5f}, {0, 0}, {1280, 720});

    BuildBars(c);
    BuildHome(c);
    // The order matters: Hokm is built second, so its settings groups are the ones left in the
    // lobby's shared fields.
    lobby->ShelemCreateRoomPanel = RefOf(BuildCreatePanel(c, "ShelemCreateRoomPanel", true));
    lobby->HokmCreateRoomPanel = RefOf(BuildCreatePanel(c, "HokmCreateRoomPanel", false));
    // The settings groups of the running game's panel are the ones the lobby switches.
    if (Utils::IsItShelem()) {
        // Looked up by name under the Shelem panel, so the strings must match those used in
        // BuildCreatePanel. The result of Find is used directly, and a renamed group would break
        // this line.
        lobby->FriendlyTableSettings = RefOf(lobby->ShelemCreateRoomPanel->transform().Find("FriendlyTableSettings")->gameObject());
        lobby->ProTableSettings = RefOf(lobby->ShelemCreateRoomPanel->transform().Find("ProTableSettings")->gameObject());
    }
    lobby->AddPanel(BuildSoloRoom(c, "ShelemSoloRoom", true));
    lobby->AddPanel(BuildSoloRoom(c, "HokmSoloRoom", false));
    LobbyTableView::Build(c);
    BuildError(c);
    BuildMenuAnimator(c);
    BuildIntro(c);
    // The footer's pop-ups above the intro (the language choice shows over it) and below the
    // lobby's dialogs; the header's parts once the dialogs it uses stand.
    c.bottom = LobbyBottomPanel::Build(c);
    BuildDialogs(c);
    // Copied only now because BuildDialogs has just filled the lobby's field; taken any earlier,
    // the reference would still be empty.
    c.bottom->MessageDialog = lobby->MessageDialog;
    c.top = LobbyTopPanel::Build(c);
    // Added builders run last, when the context's top and bottom parts are set, and empty ones are
    // skipped. A builder must not call AddBuilder, since growing the list would invalidate this
    // loop.
    for (auto& [name, builder] : app.Statics<Builders>().list)
        if (builder) builder(c);
    // Wakes the lobby component. A panel the lobby should register in its Awake has to be assigned
    // above this line.
    root->SetActive(true);
}

// Meant to be called once per app: a second call would add the Feedback and Name builders again,
// and each Build would then create those panels twice.
void LobbyScene::Register(engine::App& app) {
    app.RegisterScene(SceneName, [](engine::App& a) { Build(a); });
    LobbyEconomy::Register(app);
    LobbySocial::Register(app);
    AccountPanels::Register(app);
    // The callback captures the context by reference, so it is valid only while Install runs
    // inside Build. The opener it passes on is moved into the lobby and lives on there.
    AddBuilder(app, "Feedback", [](LobbyBuildContext& c) { FeedbackScene::Install(c.overlay, [&c](const std::string& n, std::function<void()> f) { c.lobby.RegisterOpener(n, std::move(f)); }); });
    AddBuilder(app, "Name", [](LobbyBuildContext& c) {
        engine::Ref<NamePanel> panel(NamePanel::Build(c.overlay));
        // The panel is built once with the lobby, and the opener only activates it. The Ref is
        // tested because the opener can be called long after the panel was made.
        c.lobby.RegisterOpener("NamePanel", [panel] {
            if (panel) panel->gameObject()->SetActive(true);
        });
    });
}
