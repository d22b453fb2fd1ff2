/*
 * Builds the panel for the inside of a table and hands its parts to LobbyMainPanel. Build makes
 * the outer panel, then the member column, the felt, the chairs and the buttons, each helper
 * storing references in the lobby's fields. Clicks go back the other way, to LobbyMainPanel's
 * methods or, in the member list, to the row's PlayerListEntry. The code here keeps no state of
 * its own: it sets the starting look, with parts that depend on the table's state hidden, and
 * leaves later changes to the holders of those references.
 */
#include "lobby/LobbyTableView.h"

#include <string>

#include "lobby/LobbyMainPanel.h"
#include "lobby/LobbyScene.h"
#include "lobby/LobbyWidgets.h"
#include "lobby/PlayerListEntry.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/UI.h"

namespace {

using namespace LobbyUi;
using engine::Vec2;

// Anchors as shares of the parent's width and height, from its lower left corner; offsets are
// added to them, so things tied to the right or top edge have negative x or y.
constexpr Vec2 kMiddle{0.5f, 0.5f};
constexpr Vec2 kLeft{0, 0.5f};
constexpr Vec2 kRight{1, 0.5f};
constexpr Vec2 kTop{0.5f, 1};
constexpr Vec2 kBottom{0.5f, 0};
const engine::Color kDark(0.1f, 0.12f, 0.15f, 1);
const engine::Color kReady(0.2f, 0.72f, 0.3f, 1);
const engine::Color kFelt(0.08f, 0.36f, 0.22f, 1);

engine::Ref<engine::GameObject> RefOf(engine::GameObject* go) { return engine::Ref<engine::GameObject>(go); }

// The phrase serves twice, as the button's first caption and as the key that Translated uses.
template <class Fn>
ui::Button* PhraseButton(engine::GameObject* parent, const std::string& name, Vec2 anchor, Vec2 pos, Vec2 size,
                         const std::string& phrase, Fn fn) {
    return Translated(Button(parent, name, anchor, pos, size, phrase, std::move(fn)), phrase);
}

// One member of the list: picture (the profile card), rank badge, name, kick button.
PlayerListEntry* MakeEntry(engine::GameObject* parent) {
    // The row's position is left at zero because the scroll list it goes into lays out its rows.
    engine::GameObject* row = Panel(parent, "PlayerListEntry", kTop, {0, 0}, {320, LobbyTableView::EntryHeight}, Bar());
    auto* e = row->AddComponent<PlayerListEntry>();
    // Handlers keep this Ref instead of the raw pointer and test it, since a row can go away when
    // a member leaves.
    engine::Ref<PlayerListEntry> self(e);
    auto* pic = Rect("ProfileImage", row, kLeft, {30, 0}, {46, 46});
    e->ProfileImage = engine::Ref<ui::Image>(pic->AddComponent<ui::Image>("Picture/Loading"));
    e->ProfileImage->preserveAspect = true;
    pic->AddComponent<ui::Button>()->onClick.Add([self] {
        if (self) self->OpenProfilePanel();
    });
    auto* rank = Rect("Rank", row, kLeft, {76, 0}, {32, 32});
    e->Rank = engine::Ref<ui::Image>(rank->AddComponent<ui::Image>("Rank/0"));
    e->Rank->preserveAspect = true;
    // The name runs from x 100 to 224, between the badge ending at 92 and the kick button starting
    // at 234; a wider text would run into one of them.
    auto* name = Label(row, "PlayerName", kLeft, {162, 0}, {124, 40}, "", 18, engine::Color::white(), true);
    name->alignment = ui::TextAlignment::Left;
    e->PlayerNameText = engine::Ref<ui::Text>(name);
    auto* kick = PhraseButton(row, "KickButton", kRight, {-46, 0}, {80, 36}, "Kick", [self] {
        if (self) self->KickUser();
    });
    // Hidden from the start, so a kick is offered only where other code turns it on for this
    // member.
    kick->gameObject()->SetActive(false);
    e->KickButton = engine::Ref<ui::Button>(kick);
    return e;
}

// Makes the column and an empty list; rows come later, when the lobby calls the entry builder
// stored here.
void BuildMembers(engine::GameObject* inside, LobbyMainPanel& lobby) {
    auto* column = Panel(inside, "Members", kLeft, {185, 0}, {350, LobbyTableView::Height - 24}, Bar());
    Translated(Label(column, "Title", kTop, {0, -24}, {320, 34}, "Members", 22, Style().title, true), "Members");
    // Eight members in view; a full room of sixteen scrolls.
    constexpr float rows = 8, spacing = 4;
    // Eight rows of 54 with 4 spacing each give 464. Starting 48 below the column's top, under the
    // title, the list ends at 512 of the column's 520.
    const float height = rows * (LobbyTableView::EntryHeight + spacing);
    auto* listGo = Rect("PlayerList", column, kTop, {0, -48 - height / 2}, {330, height});
    auto* list = listGo->AddComponent<ui::ScrollList>();
    // Must equal the height MakeEntry gives its rows, hence the shared constant.
    list->rowHeight = LobbyTableView::EntryHeight;
    list->spacing = spacing;
    list->viewportHeight = height;
    lobby.PlayerList = RefOf(listGo);
    // Stored as a function, so each call makes a fresh row under the parent it is given.
    lobby.PlayerListEntryPrefab = MakeEntry;
}

// The loop index is the seat number everywhere: the same s picks the place, the picture, name,
// ready mark and arrow fields, and the argument of OnPositionClick.
void BuildChairs(engine::GameObject* table, LobbyMainPanel& lobby) {
    engine::Ref<LobbyMainPanel> self(&lobby);
    auto* chairs = Rect("ChairsObject", table, kMiddle, {0, 0}, {780, 380});
    // The chairs are children of this object, which is itself inside ChairsObject, so switching
    // off either one hides all four.
    auto* buttons = Rect("ChairsButtons", chairs, kMiddle, {0, 0}, {780, 380});
    lobby.ChairsObject = RefOf(chairs);
    lobby.ChairsButtons = RefOf(buttons);
    // Partners face each other: 0 below, 1 right, 2 above, 3 left.
    static const Vec2 at[4] = {{0, -135}, {310, 0}, {0, 135}, {-310, 0}};
    // The partner of seat s is (s + 2) % 4, so 0 plays with 2 and 1 with 3; changing the order of
    // the places would break that.
    for (int s = 0; s < 4; ++s) {
        auto* chair = Rect("Chair" + std::to_string(s), buttons, kMiddle, at[s], {72, 72});
        auto* picture = chair->AddComponent<ui::Image>("Picture/EmptySpot");
        picture->preserveAspect = true;
        lobby.ChairPicturesImage[s] = engine::Ref<ui::Image>(picture);
        // The seat number is captured by value, since the loop variable is gone by the time of a
        // click.
        chair->AddComponent<ui::Button>()->onClick.Add([self, s] {
            if (self) self->OnPositionClick(s);
        });
        auto* name = Label(chair, "ChairName", kMiddle, {0, -52}, {170, 26}, "", 18, engine::Color::white(), true);
        lobby.ChairNames[s] = engine::Ref<ui::Text>(name);
        // Sits just outside the chair's right edge, so it does not cover the picture; hidden until
        // the seat's player is ready.
        auto* ready = Panel(chair, "ChairReady", kRight, {22, 0}, {28, 28}, {kReady, engine::Color::white(), engine::Color::white(), ""});
        Label(ready, "Mark", kMiddle, {0, 0}, {28, 28}, "\u2713", 20, engine::Color::white(), true);
        ready->SetActive(false);
        lobby.ChairsReady[s] = RefOf(ready);
        // A triangle pointing down from above the chair's picture.
        auto* arrow = Label(chair, "ChairArrow", kTop, {0, 20}, {40, 28}, "\u25BC", 22, Style().title);
        lobby.ChairArrowImage[s] = RefOf(arrow->gameObject());
    }
}

// What the felt shows: the kind of a friendly table, or the pro table's wait.
void BuildFelt(engine::GameObject* table, LobbyMainPanel& lobby) {
    auto* felt = Panel(table, "TableFelt", kMiddle, {0, 0}, {460, 120}, {kFelt, engine::Color::white(), engine::Color::white()});
    // This group and the pro table's group share the felt's centre and both start hidden; at most
    // one should be shown, or their texts overlap.
    auto* friendly = Rect("FriendlyTableObjects", felt, kMiddle, {0, 0}, {380, 100});
    Translated(Label(friendly, "Kind", kMiddle, {0, 0}, {360, 40}, "FriendlyTable", 24, Style().title, true), "FriendlyTable");
    friendly->SetActive(false);
    lobby.FriendlyTableObjects = RefOf(friendly);
    auto* pro = Rect("ProTableObjects", felt, kMiddle, {0, 0}, {380, 100});
    lobby.PlayerCount = engine::Ref<ui::Text>(Label(pro, "PlayerCount", kMiddle, {0, 28}, {200, 32}, "", 26, Style().title, true));
    lobby.CountDown = engine::Ref<ui::Text>(Label(pro, "CountDown", kMiddle, {0, 0}, {200, 24}, "", 18));
    // A display of the wait on a scale from 0 to 100; interactable is turned off so it cannot be
    // dragged.
    auto* slider = Rect("ProTableSlider", pro, kMiddle, {0, -30}, {320, 16})->AddComponent<ui::Slider>(0.0f, 100.0f, 0.0f);
    slider->interactable = false;
    lobby.ProTableSlider = engine::Ref<ui::Slider>(slider);
    pro->SetActive(false);
    lobby.ProTableObjects = RefOf(pro);
}

void BuildButtons(engine::GameObject* table, LobbyMainPanel& lobby) {
    engine::Ref<LobbyMainPanel> self(&lobby);
    // Makes click handlers from LobbyMainPanel's member functions, each testing that the lobby
    // still exists before the call.
    const auto call = [self](void (LobbyMainPanel::*fn)()) {
        return [self, fn] {
            if (self) (self.get()->*fn)();
        };
    };
    // Four buttons 176 wide stand 192 apart, at -288, -96, 96 and 288, which leaves 16 between
    // neighbours.
    constexpr Vec2 size{176, 56};
    constexpr float y = 40 - 10;  // above the panel's bottom edge
    // The one button of the four that starts visible, so a member can leave whatever state the
    // table is in.
    lobby.LeaveButton = engine::Ref<ui::Button>(
        PhraseButton(table, "LeaveButton", kBottom, {-288, y}, size, "RoomLeave", call(&LobbyMainPanel::OnLeaveGameButtonClicked)));
    auto* stand = PhraseButton(table, "StandButton", kBottom, {-96, y}, size, "StandUp", call(&LobbyMainPanel::OnStandClick));
    stand->gameObject()->SetActive(false);
    lobby.StandButton = engine::Ref<ui::Button>(stand);
    auto* ready = PhraseButton(table, "PlayerReadyButton", kBottom, {96, y}, size, "RoomReady", call(&LobbyMainPanel::OnReadyClick));
    ready->gameObject()->SetActive(false);
    lobby.PlayerReadyButton = engine::Ref<ui::Button>(ready);
    // The host's start: a light face that flashes once the table may start.
    auto* start = Button(table, "StartGameButton", kBottom, {288, y}, size, "", call(&LobbyMainPanel::OnStartGameButtonClicked));
    // The image is added to the button's own object so its look can be changed separately. Mind
    // the two similar fields: StartGameButton holds the button, StartButton this image.
    auto* face = start->gameObject()->AddComponent<ui::Image>("Panel");
    // Dark text, because the face behind it is light.
    start->label = engine::Ref<ui::Text>(Translated(Label(start->gameObject(), "Label", kMiddle, {0, 0}, {168, 50}, "RoomStart", 24, kDark, true), "RoomStart"));
    start->gameObject()->SetActive(false);
    lobby.StartGameButton = engine::Ref<ui::Button>(start);
    lobby.StartButton = engine::Ref<ui::Image>(face);
}

}  // namespace

// Runs at lobby load, before any table is joined, so it fills in no room data. The lobby's fields
// are overwritten with the new objects.
void LobbyTableView::Build(LobbyBuildContext& c) {
    LobbyMainPanel& lobby = c.lobby;
    // The member column covers x 10 to 360 of the 1240 width; the table part, 870 wide and ending
    // 10 from the right edge, begins exactly at 360. The 370 below must change together with the
    // column's width.
    engine::GameObject* inside = Panel(c.content, "InsideRoomPanel", kMiddle, {0, 0}, {Width, Height}, Style());
    BuildMembers(inside, lobby);
    // The table takes the rest, right of the member list.
    auto* table = Rect("Table", inside, kRight, {-(Width - 370) / 2 - 10, 0}, {Width - 370, Height});
    auto* name = Label(table, "RoomName", kTop, {0, -30}, {760, 40}, "", 24, Style().title, true);
    lobby.RoomNameText = engine::Ref<ui::Text>(name);
    // Raised by 15 to fit between name and buttons: it spans 97 to 477 above the panel's bottom,
    // while the buttons end at 58 and the name begins at 494.
    auto* middle = Rect("TableArea", table, kMiddle, {0, 15}, {Width - 370, 380});
    BuildFelt(middle, lobby);
    BuildChairs(middle, lobby);
    BuildButtons(table, lobby);
    // The finished panel starts hidden; the reference stored next is how the lobby reaches it to
    // show it.
    inside->SetActive(false);
    lobby.InsideRoomPanel = RefOf(inside);
}
