/*
 * Builds the lobby's scrolling table list, its rows and the invitation card, and keeps the rows up
 * to date. Register hands Build to the lobby scene; at each load Build puts the list into the home
 * panel and gives LobbyMainPanel the list object and a row builder. Clicks in a row go to that
 * row's RoomListEntry, while the component on the list asks LobbyMainPanel to display the rooms
 * again when it is enabled or the language changes. Scrolling leads to Cull, which shows or hides
 * row contents. The card builder stands apart and is called from LobbySocial.
 */
#include "lobby/LobbyTableList.h"

#include <string>

#include "core/presentation/Localization.h"
#include "lobby/JoinRoomInvitation.h"
#include "lobby/LobbyMainPanel.h"
#include "lobby/LobbyScene.h"
#include "lobby/LobbyWidgets.h"
#include "lobby/RoomListEntry.h"
#include "platform/engine/App.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/UI.h"

namespace {

using namespace LobbyUi;
using engine::GameObject;
using engine::Ref;
using engine::Vec2;

// Anchor at the middle of the left edge: x counts from that edge, y upwards from the parent's
// centre line.
constexpr Vec2 kLeft{0, 0.5f};
const engine::Color kDim(0.75f, 0.8f, 0.85f, 1);
const engine::Color kGold(1, 0.85f, 0.35f, 1);

template <class T>
Ref<T> RefOf(T* p) {
    return Ref<T>(p);
}

// The text starts empty; the component that receives the reference writes it later.
ui::Text* Small(GameObject* parent, const std::string& name, Vec2 pos, Vec2 size, float font,
                engine::Color color = engine::Color::white(), bool bold = false) {
    return Label(parent, name, kLeft, pos, size, "", font, color, bold);
}

// A slider used purely as a gauge, starting at 0. It shares its name with the argument-less
// LobbyUi::Bar() style, which is why BuildRow qualifies that one.
ui::Slider* Bar(GameObject* parent, const std::string& name, Vec2 pos, Vec2 size, float max) {
    GameObject* go = Rect(name, parent, kLeft, pos, size);
    auto* s = go->AddComponent<ui::Slider>(0.0f, max, 0.0f);
    // Without this the player could drag the gauge.
    s->interactable = false;
    return s;
}

}  // namespace

// ---- the list ----

void LobbyTableList::OnEnable() {
    // The language is recorded after this refresh, so the next Update does not display the same
    // rooms a second time.
    if (Lobby) Lobby->DisplayRooms();
    shownLanguage_ = Localization::Default().CurrentLanguage;
}

void LobbyTableList::Update() {
    // Rows hold texts made from the room's values: a new language writes them again.
    const Language now = Localization::Default().CurrentLanguage;
    // Update runs constantly, so the rebuild is limited to the moment the language differs from
    // the one last drawn.
    if (now == shownLanguage_) return;
    shownLanguage_ = now;
    if (Lobby) Lobby->DisplayRooms();
}

// Goes over all rows, not just those that crossed the edge, so the result depends only on the
// current scroll position. With rows 2 to 5 visible, rows 0, 1 and 6 onwards are hidden.
void LobbyTableList::Cull() {
    ui::ScrollList* list = List.get();
    if (!list) return;
    const auto [first, last] = list->VisibleRows();
    for (int i = 0; i < list->rowCount(); ++i) {
        GameObject* row = list->Row(i);
        auto* entry = row ? row->GetComponent<RoomListEntry>() : nullptr;
        if (!entry) continue;
        // A negative first means no row is in view, and then every entry is hidden.
        const bool inView = first >= 0 && i >= first && i <= last;
        // A row's content is switched in two halves, left and right; both get the same answer
        // here.
        for (bool left : {true, false}) {
            if (inView) entry->ShowContent(left);
            else entry->HideContent(left);
        }
    }
}

// ---- the row ----

RoomListEntry* LobbyTableList::BuildRow(GameObject* parent) {
    // The row is switched off before its parts are added and is returned that way; whoever asks
    // for a row must activate it after filling it.
    GameObject* row = Panel(parent, "RoomListEntry", {0.5f, 1}, {0, 0}, {RowWidth, RowHeight}, LobbyUi::Bar());
    row->SetActive(false);
    auto* e = row->AddComponent<RoomListEntry>();
    Ref<RoomListEntry> self(e);
    // Zero size together with stretch makes the content follow the row's own size. It is a
    // separate child so that culling can hide it while the row keeps its place in the list.
    GameObject* content = Rect("Content", row, {0.5f, 0.5f}, {0, 0}, {0, 0});
    content->GetComponent<ui::RectTransform>()->stretch = true;
    content->SetActive(false);
    e->Content = RefOf(content);

    // The host: picture (opens the card), rank badge, the kind of table below.
    e->Play = RefOf(Rect("Play", content, kLeft, {10, 36}, {10, 10})->AddComponent<ui::Image>("Dot"));
    e->Play->color = kGold;
    GameObject* pic = Rect("HostImage", content, kLeft, {48, 10}, {60, 60});
    e->HostImage = RefOf(pic->AddComponent<ui::Image>("Picture/Loading"));
    // The handler holds a Ref and tests it, so a click that arrives after the entry is gone does
    // nothing.
    pic->AddComponent<ui::Button>()->onClick.Add([self] {
        if (self) self->OpenProfilePanel();
    });
    e->Rank = RefOf(Rect("Rank", content, kLeft, {74, -14}, {26, 26})->AddComponent<ui::Image>("Rank/0"));
    // Pairs each phrase with the entry field that receives its label, through pointers to members,
    // so one loop can fill all three.
    const std::pair<const char*, Ref<GameObject> RoomListEntry::*> kinds[] = {
        {"ProTable", &RoomListEntry::ProTableIcon},
        {"FriendlyTable", &RoomListEntry::FriendlyTableIcon},
        {"PrivateTable", &RoomListEntry::PrivateTableIcon}};
    for (const auto& [phrase, field] : kinds) {
        // The three labels lie on the same spot and all start hidden; showing more than one would
        // overprint them.
        auto* t = Translated(Small(content, std::string(phrase) + "Icon", {48, -38}, {92, 20}, 12, kDim), phrase);
        t->gameObject()->SetActive(false);
        (e->*field) = RefOf(t->gameObject());
    }

    // Who sits where, two by two, and the game's progress under them.
    for (int i = 0; i < 4; ++i) {
        // Column is i % 2 and row is i / 2: player 0 lands at (164, 26), 1 at (294, 26), 2 at
        // (164, 0) and 3 at (294, 0). The 130 step leaves 6 between texts 124 wide.
        const Vec2 at{164.0f + 130.0f * static_cast<float>(i % 2), 26.0f - 26.0f * static_cast<float>(i / 2)};
        auto* t = Small(content, "Players" + std::to_string(i), at, {124, 24}, 15);
        t->alignment = ui::TextAlignment::Left;
        e->Players[i] = RefOf(t);
    }
    // This gauge runs from 0 to 100, unlike the members' gauge below, which runs from 0 to 1.
    e->ProgressBar = RefOf(Bar(content, "ProgressBar", {228, -30}, {250, 10}, 100));
    // A child of the bar, so its x is measured from the bar's centre; SwordX(0) gives the place
    // for zero progress.
    GameObject* sword = Rect("Sword", e->ProgressBar->gameObject(), {0.5f, 0.5f}, {RoomListEntry::SwordX(0), 0}, {14, 14});
    sword->AddComponent<ui::Image>("Dot")->color = kGold;
    e->SwordTransform = RefOf(sword);

    // The table's settings.
    e->ScoreText = RefOf(Small(content, "ScoreText", {440, 30}, {150, 28}, 22, kGold, true));
    e->GameModeText = RefOf(Small(content, "GameModeText", {440, 4}, {150, 22}, 15));
    e->GameSpeed = RefOf(Small(content, "GameSpeed", {440, -17}, {150, 20}, 14, kDim));
    e->ScoreTypeText = RefOf(Small(content, "ScoreTypeText", {440, -37}, {150, 20}, 14, kDim));

    // Members out of four, the minimum level, and the join or watch button.
    e->RoomPlayersText = RefOf(Small(content, "RoomPlayersText", {566, 32}, {64, 22}, 16, engine::Color::white(), true));
    // With a maximum of 1 it takes a share, not a head count: three of four members is 0.75.
    e->RoomPlayersSlider = RefOf(Bar(content, "RoomPlayersSlider", {566, 14}, {64, 8}, 1));
    GameObject* level = Panel(content, "RoomLevelObject", kLeft, {640, 24}, {52, 30}, LobbyUi::Style());
    e->RoomLevelText = RefOf(Label(level, "RoomLevelText", {0.5f, 0.5f}, {0, 0}, {50, 28}, "", 16, kGold, true));
    level->SetActive(false);
    e->RoomLevelObject = RefOf(level);
    auto* join = Button(content, "JoinButton", kLeft, {602, -22}, {140, 40}, "", [self] {
        if (self) self->OnJoinClicked();
    });
    join->label = RefOf(Translated(Label(join->gameObject(), "Label", {0.5f, 0.5f}, {0, 0}, {136, 36}, "", 18,
                                         engine::Color(0.12f, 0.12f, 0.15f, 1), true),
                                   "LobbyJoin"));
    // Both references lead to the same text, so a caption changed through one changes for the
    // other.
    e->JoinButtonText = join->label;
    e->JoinObject = RefOf(join->gameObject());
    // Occupies exactly the join button's place, so only one of the two may be active; this one
    // starts hidden.
    auto* watch = Button(content, "SpectateButton", kLeft, {602, -22}, {140, 40}, "", [self] {
        if (self) self->OnSpectateClicked();
    });
    // Two captions on top of each other in the watch button, each with its own reference, so the
    // entry can switch between them without rewriting text.
    for (auto [phrase, field] : {std::pair{"LobbyJoin", &RoomListEntry::JoinIcon}, std::pair{"LobbyWatch", &RoomListEntry::ObserveIcon}}) {
        auto* t = Translated(Label(watch->gameObject(), std::string(phrase) + "Icon", {0.5f, 0.5f}, {0, 0}, {136, 36}, "", 18,
                                   engine::Color(0.12f, 0.12f, 0.15f, 1), true),
                             phrase);
        (e->*field) = RefOf(t->gameObject());
    }
    watch->gameObject()->SetActive(false);
    e->SpectateObject = RefOf(watch->gameObject());
    return e;
}

// ---- the invitation card ----

JoinRoomInvitation* LobbyTableList::BuildInvitationCard(GameObject* parent) {
    // The position is only a starting value in the lobby: LobbySocial's Restack anchors active
    // cards to the holder's foot, 132 apart, which leaves 8 between cards 124 high.
    GameObject* card = Panel(parent, "JoinRoomInvitation", {0.5f, 1}, {0, -64}, {460, 124}, LobbyUi::Style());
    auto* c = card->AddComponent<JoinRoomInvitation>();
    Ref<JoinRoomInvitation> self(c);
    c->ProfileImage = RefOf(Rect("ProfileImage", card, kLeft, {52, 8}, {68, 68})->AddComponent<ui::Image>("Picture/Loading"));
    GameObject* badge = Rect("ImageObject", card, kLeft, {80, -30}, {30, 30});
    c->Rank = RefOf(badge->AddComponent<ui::Image>("Rank/0"));
    badge->SetActive(false);
    c->ImageObject = RefOf(badge);
    Translated(Label(card, "Title", {0.5f, 1}, {48, -16}, {350, 24}, "", 15, kGold), "InviteToRoom");
    c->Sender = RefOf(Label(card, "Sender", {0.5f, 1}, {48, -42}, {350, 26}, "", 20, engine::Color::white(), true));
    c->RoomSpecification = RefOf(Label(card, "RoomSpecification", {0.5f, 1}, {48, -68}, {350, 22}, "", 15, kDim));
    // Turns a member function of the card into a click handler that first checks the card still
    // exists.
    auto answer = [self](void (JoinRoomInvitation::*fn)()) {
        return [self, fn] {
            if (self) (self.get()->*fn)();
        };
    };
    Translated(Button(card, "AcceptButton", {0.5f, 0}, {-22, 22}, {130, 34}, "Accept", answer(&JoinRoomInvitation::AcceptOffer)),
               "Accept");
    Translated(Button(card, "DeclineButton", {0.5f, 0}, {122, 22}, {130, 34}, "Decline", answer(&JoinRoomInvitation::DeclineOffer)),
               "Decline");
    return c;
}

// ---- in the lobby ----

void LobbyTableList::Build(LobbyBuildContext& c) {
    LobbyMainPanel& lobby = c.lobby;
    Ref<LobbyMainPanel> self(&lobby);
    // Without the home panel or its TableList child, nothing below is set, the rejoin step
    // included.
    engine::Transform* holder = lobby.RoomListPanel ? lobby.RoomListPanel->transform().Find("TableList") : nullptr;
    if (!holder) return;
    // Under the list's title, four rows in view.
    const float height = 4 * RowHeight + 3 * RowSpacing + 8;
    // The height comes to 4 * 100 + 3 * 8 + 8 = 432, so the centre at -288 puts the top edge 72
    // below the holder's top.
    GameObject* go = Rect("RoomListContent", holder->gameObject(), {0.5f, 1}, {0, -72 - height / 2}, {RowWidth, height});
    auto* list = go->AddComponent<ui::ScrollList>();
    // Row height and spacing must match the rows BuildRow makes, so both sides use the class
    // constants.
    list->rowHeight = RowHeight;
    list->spacing = RowSpacing;
    list->viewportHeight = height;
    auto* view = go->AddComponent<LobbyTableList>();
    view->Lobby = self;
    view->List = RefOf(list);
    Ref<LobbyTableList> viewRef(view);
    // The scroll value is ignored; Cull asks the list itself which rows are visible.
    list->onValueChanged.Add([viewRef](float) {
        if (viewRef) viewRef->Cull();
    });
    lobby.RoomListContent = RefOf(go);
    lobby.RoomListEntryPrefab = [](GameObject* parent) { return BuildRow(parent); };

    // The rejoin button the home panel holds.
    if (lobby.RejoinButton)
        if (auto* b = lobby.RejoinButton->GetComponent<ui::Button>()) b->onClick.Add([self] {
                if (self) self->OnReJoinRoomClicked();
            });
}

// Nothing is built here. The builder is kept for the app's life and run at every lobby load, so
// Build must take its objects from the context each time.
void LobbyTableList::Register(engine::App& app) { LobbyScene::AddBuilder(app, "TableList", Build); }
