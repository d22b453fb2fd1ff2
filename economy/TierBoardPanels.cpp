/*
 * Builds the tier leaderboard as a hidden object tree and wires its widgets into one
 * LeaderBoardManager, which is returned. The same row builder makes the pinned own row and the
 * template for the list, so both have identical columns. Rows and tier entries exist here just as
 * inactive templates handed to the manager, and no player data is filled in. The prize and
 * top-three panels are added last, start hidden and lie over the middle of the board. Buttons call
 * back into the manager or the row through checked references.
 */
#include "economy/TierBoardPanels.h"

#include "core/presentation/Localization.h"
#include "economy/EconomyStyle.h"
#include "economy/ScreenKit.h"
#include "economy/LeaderBoardEntry.h"
#include "economy/LeaderBoardManager.h"
#include "economy/TierEntry.h"
#include "platform/ui/UI.h"

namespace TierBoardPanels {

namespace {
using engine::GameObject;
using TableScene::Button;
using TableScene::Label;
using TableScene::Panel;
using TableScene::Rect;
namespace S = EconomyStyle;

// Used for the pinned row, the template and the scroll list's rowHeight, which have to agree or
// rows would overlap or drift apart.
constexpr float kRowHeight = 46;
constexpr float kListWidth = 820;
// Indexed by medal number in both the rows and the prize panel, in the order gold, silver, bronze.
const engine::Color kMedal[3] = {{1, 0.84f, 0.2f, 1}, {0.8f, 0.82f, 0.86f, 1}, {0.8f, 0.5f, 0.25f, 1}};

// One row's widgets on `go` (the template or the pinned row).
LeaderBoardEntry* BuildRow(GameObject* go) {
    // Columns are fixed centres measured from the left edge: the name spans 175 to 405, the value
    // 415 to 525, the prize 535 to 665 and the VIP box 672 to 752. The arrows hang from the right
    // edge, at 777 to 807 for an 820-wide row. Widening one column means shifting those after it,
    // and a narrower row would push the arrows into the VIP box.
    auto* row = go->AddComponent<LeaderBoardEntry>();
    row->All = go->AddComponent<ui::CanvasGroup>();
    row->Background = go->AddComponent<ui::Image>();
    // Starts from the entry's own Normal colour, so an unfilled row looks like an ordinary one.
    row->Background->color = row->Normal;
    row->RankValue = Label(go, "RankValue", {0, 0.5f}, {36, 0}, {60, 40}, "", 22, S::Ink, true);
    // The medals share one spot with the rank number and start hidden; showing two of these at
    // once would draw them over each other.
    for (int m = 0; m < 3; ++m) {
        GameObject* medal = Label(go, "Medal" + std::to_string(m), {0, 0.5f}, {36, 0}, {44, 44}, "\u25CF", 34, kMedal[m])->gameObject();
        medal->SetActive(false);
        row->Medals.emplace_back(medal);
    }
    row->ProfilePic = Rect("ProfilePic", go, {0, 0.5f}, {96, 0}, {38, 38})->AddComponent<ui::Image>("Picture/Loading");
    row->Rank = Rect("Rank", go, {0, 0.5f}, {142, 0}, {34, 34})->AddComponent<ui::Image>("Rank/0");
    auto* name = Label(go, "NameValue", {0, 0.5f}, {290, 0}, {230, 40}, "", 22, S::Ink);
    name->alignment = ui::TextAlignment::Left;
    row->NameValue = name;
    row->StatValue = Label(go, "StatValue", {0, 0.5f}, {470, 0}, {110, 40}, "", 22, S::Gold, true);
    GameObject* prize = Rect("PrizeObject", go, {0, 0.5f}, {600, 0}, {130, 40});
    row->PrizeValue = Label(prize, "PrizeValue", {0.5f, 0.5f}, {16, 0}, {96, 36}, "", 20, S::Gold);
    // Ordered from the largest prize mark to the smallest: index 0 has five signs, index 4 has
    // one. The position in this array is also the index into row->Prizes.
    const char* icons[5] = {"$$$$$", "$$$$", "$$$", "$$", "$"};
    for (int i = 0; i < 5; ++i) {
        GameObject* icon = Label(prize, std::string("Prize") + std::to_string(i), {0, 0.5f}, {14, 0}, {60, 30}, icons[i], 12, S::Gold)->gameObject();
        icon->SetActive(false);
        row->Prizes[static_cast<std::size_t>(i)] = icon;
    }
    // The icons are hidden one by one and their parent is hidden too, so a prize shows up only
    // after both the parent and the wanted icon are activated.
    prize->SetActive(false);
    row->PrizeObject = prize;
    GameObject* vip = Rect("VIPObject", go, {0, 0.5f}, {712, 0}, {80, 36});
    vip->AddComponent<ui::Image>()->color = engine::Color(0.55f, 0.3f, 0.85f, 0.7f);
    row->VIPValue = Label(vip, "VIPValue", {0.5f, 0.5f}, {0, 0}, {80, 32}, "", 16, S::Ink, true);
    vip->SetActive(false);
    row->VIPObject = vip;
    // Both arrows occupy the same place, so at most one should be active; with both hidden the row
    // shows no movement.
    GameObject* up = Label(go, "UpArrow", {1, 0.5f}, {-28, 0}, {30, 30}, "\u25B2", 22, engine::Color(0.2f, 0.8f, 0.3f, 1))->gameObject();
    GameObject* down = Label(go, "DownArrow", {1, 0.5f}, {-28, 0}, {30, 30}, "\u25BC", 22, engine::Color(0.9f, 0.2f, 0.2f, 1))->gameObject();
    up->SetActive(false);
    down->SetActive(false);
    row->UpArrow = up;
    row->DownArrow = down;
    auto* button = go->AddComponent<ui::Button>();
    engine::Ref<LeaderBoardEntry> ref(row);
    button->onClick.Add([ref] {
        if (ref) ref->OnProfileClicked();
    });
    return row;
}

void BuildTierList(GameObject* board, LeaderBoardManager* m) {
    GameObject* list = Rect("TierList", board, {0, 0.5f}, {110, -20}, {190, 560});
    m->TierParent = list;
    // With rows of 58 and gaps of 4, nine tiers take 9 * 58 + 8 * 4 = 554 of the 560 units in
    // view, so a tenth needs scrolling. The viewport height repeats the height of the list's
    // rectangle and must change with it.
    auto* scroll = list->AddComponent<ui::ScrollList>();
    scroll->rowHeight = 58;
    scroll->spacing = 4;
    scroll->viewportHeight = 560;
    // The template is a child of the board and not of the list, so it does not sit among the
    // list's real rows.
    GameObject* templ = Rect("TierEntry", board, {0.5f, 1}, {0, 0}, {180, 56});
    auto* entry = templ->AddComponent<TierEntry>();
    entry->Background = templ->AddComponent<ui::Image>();
    // The picture is a placeholder until TierEntry::Init draws the entry's own tier.
    entry->TierImage = Rect("TierImage", templ, {0, 0.5f}, {30, 0}, {44, 44})->AddComponent<ui::Image>("Tier/8");
    auto* name = Label(templ, "TierName", {0, 0.5f}, {112, 0}, {120, 40}, "", 20, S::Ink);
    entry->TierName = name;
    auto* button = templ->AddComponent<ui::Button>();
    engine::Ref<TierEntry> ref(entry);
    button->onClick.Add([ref] {
        if (ref) ref->OnClick();
    });
    templ->SetActive(false);
    m->TierEntryPrefab = templ;
}

void BuildPrizePanel(GameObject* board, LeaderBoardManager* m) {
    GameObject* panel = Panel(board, "PrizePanel", {0.5f, 0.5f}, {0, 0}, {520, 340}, S::Panel);
    m->TitleText = Label(panel, "Title", {0.5f, 1}, {0, -40}, {480, 50}, "", 30, S::Gold, true);
    // Stars and coins each have an object holding icon and amount, so a reward of one kind can
    // hide the other as a whole. They span x -210 to -10 and 10 to 210.
    GameObject* stars = Rect("StarReward", panel, {0.5f, 0.5f}, {-110, 10}, {200, 80});
    ScreenKit::Words(stars, "Icon", {0.5f, 1}, {0, -16}, {200, 32}, "XPName", 22);
    m->StarRewardAmount = Label(stars, "Amount", {0.5f, 0}, {0, 20}, {200, 40}, "", 30, S::Gold, true);
    m->StarRewardObject = stars;
    GameObject* coins = Rect("CoinReward", panel, {0.5f, 0.5f}, {110, 10}, {200, 80});
    Label(coins, "Icon", {0.5f, 1}, {0, -16}, {200, 32}, "\u25CF", 22, S::Gold);
    m->CoinRewardAmount = Label(coins, "Amount", {0.5f, 0}, {0, 20}, {200, 40}, "", 30, S::Gold, true);
    m->CoinRewardObject = coins;
    GameObject* celebration = Label(panel, "Celebration", {0.5f, 1}, {0, -86}, {400, 40}, "\u2605 \u2605 \u2605", 30, S::Gold)->gameObject();
    celebration->SetActive(false);
    m->Celebration = celebration;
    for (int i = 0; i < 3; ++i) {
        // All three medals are stacked at one position below the rewards and start hidden, as in
        // the rows.
        GameObject* medal = Label(panel, "Medal" + std::to_string(i), {0.5f, 0.5f}, {0, -60}, {60, 60}, "\u25CF", 48, kMedal[i])->gameObject();
        medal->SetActive(false);
        m->Medals.emplace_back(medal);
    }
    engine::Ref<LeaderBoardManager> self(m);
    // The manager keeps the button's game object, not the component, so it can show or hide the
    // button with SetActive.
    m->CollectButton = ScreenKit::WordButton(panel, "Collect", {0.5f, 0}, {0, 40}, {200, 54}, "Collect", [self] {
                           if (self) self->UseLeagueReward();
                       })->gameObject();
    panel->SetActive(false);
    m->PrizePanel = panel;
}

void BuildTopThree(GameObject* board, LeaderBoardManager* m) {
    GameObject* panel = Panel(board, "TopPlayers", {0.5f, 0.5f}, {0, 0}, {600, 300}, S::Panel);
    // Translated once, when the board is built, and always with the Diamond tier's name; it does
    // not follow the tier being viewed.
    Label(panel, "Title", {0.5f, 1}, {0, -36}, {560, 44}, Localization::Default().Translate(Tier::Diamond), 28, S::Gold, true);
    for (int i = 0; i < 3; ++i) {
        // Gives -190, 0 and 190. Pictures and names are appended in the same pass, so index i in
        // PlayerImages and PlayerNames belongs to the same place.
        const float x = -190 + 190.0f * i;
        m->PlayerImages.emplace_back(Rect("Picture" + std::to_string(i), panel, {0.5f, 0.5f}, {x, 10}, {100, 100})
                                         ->AddComponent<ui::Image>("Picture/Loading"));
        m->PlayerNames.emplace_back(Label(panel, "Name" + std::to_string(i), {0.5f, 0.5f}, {x, -70}, {180, 36}, "", 20, S::Ink));
    }
    engine::Ref<GameObject> ref(panel);
    ScreenKit::WordButton(panel, "Close", {0.5f, 0}, {0, 30}, {160, 44}, "Close", [ref] {
        if (ref) ref->SetActive(false);
    });
    panel->SetActive(false);
    m->TopPlayersPanel = panel;
}
}  // namespace

LeaderBoardManager* Build(GameObject* canvas, const Options& options) {
    GameObject* board = Panel(canvas, "LeaderBoard", {0.5f, 0.5f}, {0, 0}, {1200, 680}, S::Panel);
    // Hidden before the manager and the rows are added, so the board is not on show while its
    // references are still being set.
    board->SetActive(false);
    auto* m = board->AddComponent<LeaderBoardManager>();
    m->RoomListPanel = options.roomListPanel;
    m->OpenProfile = options.openProfile;

    m->TierIcon = Rect("TierIcon", board, {0.5f, 1}, {-150, -40}, {52, 52})->AddComponent<ui::Image>("Tier/8");
    m->TierName = Label(board, "TierName", {0.5f, 1}, {20, -40}, {300, 50}, "", 32, S::Gold, true);
    m->EndTime = Label(board, "EndTime", {0.5f, 1}, {20, -80}, {500, 30}, "", 20, S::Dim);
    m->LoadingBarLoop = Label(board, "Loading", {0.5f, 0.5f}, {100, 0}, {200, 40}, "...", 30, S::Ink)->gameObject();
    m->VipDaysHelp = Label(board, "VipDaysHelp", {0.5f, 0}, {100, 24}, {700, 28}, "", 16, S::Dim);
    BuildTierList(board, m);

    // The x centre is 230 plus half the width, 640, which puts the left edge at 230, clear of the
    // tier list that ends at 205. The list below uses the same x, so the columns line up.
    GameObject* mine = Rect("MyEntry", board, {0, 1}, {230 + kListWidth / 2, -130}, {kListWidth, kRowHeight});
    m->MyLeaderBoardEntry = BuildRow(mine);
    // The pinned row gets its own highlight colour; the template keeps the default of
    // LeaderBoardEntry.
    m->MyLeaderBoardEntry->Select = engine::Color(0.95f, 0.75f, 0.2f, 0.45f);
    mine->SetActive(false);

    // The centre is 160 plus half of the 420 height below the board's top, so the list starts at
    // 160, just under the pinned row, which ends at 153. Eight whole rows take 382 units; a ninth
    // would need 430.
    GameObject* list = Rect("LeaderBoardContent", board, {0, 1}, {230 + kListWidth / 2, -160 - 210}, {kListWidth, 420});
    auto* scroll = list->AddComponent<ui::ScrollList>();
    scroll->rowHeight = kRowHeight;
    scroll->spacing = 2;
    scroll->viewportHeight = 420;
    m->scrollRect = scroll;
    m->LeaderBoardContent = list;
    GameObject* templ = Rect("LeaderBoardEntry", board, {0.5f, 1}, {0, 0}, {kListWidth, kRowHeight});
    BuildRow(templ);
    templ->SetActive(false);
    m->LeaderBoardEntryPrefab = templ;

    engine::Ref<LeaderBoardManager> self(m);
    m->ShowResultObjects = ScreenKit::WordButton(board, "ShowPrizes", {1, 1}, {-130, -40}, {200, 48}, "SeasonPrize", [self] {
                               if (self) self->ShowPrizes();
                           })->gameObject();
    m->ShowResultObjects->SetActive(false);
    m->TopPlayersButton = ScreenKit::WordButton(board, "TopPlayers", {1, 1}, {-130, -96}, {200, 44}, "TopPlayers", [self] {
                              if (self) self->OnTopPlayersClicked();
                          })->gameObject();
    m->TopPlayersButton->SetActive(false);
    engine::Ref<GameObject> boardRef(board);
    // Hiding the board is all that closing takes here; the object and its manager stay alive and
    // can be shown again.
    ScreenKit::WordButton(board, "Close", {0, 1}, {90, -40}, {140, 48}, "Close", [boardRef] {
        if (boardRef) boardRef->SetActive(false);
    });
    BuildPrizePanel(board, m);
    BuildTopThree(board, m);
    return m;
}

}  // namespace TierBoardPanels
