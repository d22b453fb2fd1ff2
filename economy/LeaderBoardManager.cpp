/*
 * Runs the tier board: it fetches the player's own entry and the list, builds the rows, animates a
 * rise in rank, counts down to the season's end and hands out the season prize. Opening the board
 * subscribes to the gateway and asks for the own place; MyLeaderBoardCallback stores the old and
 * new rank and trophies, then asks for the list, which ListRoutine adds row by row. When the
 * player has risen, Climb follows and moves the own row upwards. These routines share the old and
 * new figures and IncreasingStat, so the own entry has to be handled before the list.
 */
#include "economy/LeaderBoardManager.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "backend/TextFormat.h"
#include "core/presentation/AudioManger.h"
#include "core/presentation/ImageManager.h"
#include "core/presentation/Localization.h"
#include "core/util/Utils.h"
#include "economy/LeaderBoardEntry.h"
#include "economy/TierEntry.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/ui/widgets/Image.h"
#include "platform/ui/widgets/ScrollList.h"
#include "platform/ui/widgets/Text.h"

using engine::Debug;
using Json = nlohmann::json;

namespace {
void Play(const char* sound) {
    if (auto* audio = AudioManger::instance()) audio->PlaySound(sound);
}
void Show(const engine::Ref<engine::GameObject>& go, bool on = true) {
    if (go) go->SetActive(on);
}

// The level of a board entry from its level statistic (level * 100 + percent); 0 without one.
int LevelOf(const Json& entry) {
    const Json profile = entry.value("Profile", Json::object());
    const std::string board = Utils::GetLevelBoardName();
    if (!profile.is_object()) return 0;
    // The division drops the percent part: a statistic of 1234 is level 12.
    for (const auto& s : profile.value("Statistics", Json::array()))
        if (s.is_object() && s.value("Name", std::string()) == board && s.contains("Value") && s["Value"].is_number())
            return s["Value"].get<int>() / 100;
    return 0;
}
}  // namespace

Localization& LeaderBoardManager::Words() const { return Translator ? *Translator : Localization::Default(); }
ImageManager& LeaderBoardManager::Images() const { return MyImageManager ? *MyImageManager : ImageManager::Default(); }

// Callers use the result as a list index, so a number outside the range is turned into a valid
// tier and logged.
Tier LeaderBoardManager::Bounded(Tier tier) {
    const int t = static_cast<int>(tier);
    if (t >= 0 && t < TierCount) return tier;
    Debug::LogWarning("No tier " + std::to_string(t) + "; the board reads it as the lowest");
    return Tier::Hematite;
}

void LeaderBoardManager::Start() {
    // Seven is the shorter of the two VIP durations that a row can show.
    if (VipDaysHelp) VipDaysHelp->SetText(TextFormat::Format(Words().Translate("VipDuration"), {"7"}), true);
    if (!TierParent || !TierEntryPrefab) return;
    for (int t = 0; t < TierCount; ++t) {
        engine::GameObject* go = engine::GameObject::Instantiate(TierEntryPrefab.get(), TierParent.get());
        go->SetActive(true);
        if (auto* entry = go->GetComponent<TierEntry>()) {
            // Set before Init, so the entry already knows its board when Init runs.
            entry->LeaderBoardManagerInstance = this;
            entry->Init(static_cast<Tier>(t));
        }
    }
}

void LeaderBoardManager::OnEnable() {
    Show(RoomListPanel, false);
    // The gateway is looked up on each opening and kept, so that OnDisable can tell whether it is
    // still the one subscribed to.
    PlayFabOpr = PlayFabGateway::Get();
    if (!PlayFabOpr) return;
    PlayFabOpr->MyLeaderBoardCallback.Add(
        [this](const std::vector<Json>& e, std::optional<TimePoint> t) { MyLeaderBoardCallback(e, t); }, this);
    PlayFabOpr->LeaderBoardCallback.Add(
        [this](const std::vector<Json>& e, std::optional<TimePoint> t) { LeaderBoardCallback(e, t); }, this);
    PlayFabOpr->TopLeaderBoardCallback.Add(
        [this](const std::vector<Json>& e, std::optional<TimePoint> t) { TopLeaderBoardCallback(e, t); }, this);
    // Comes after the subscriptions, so that the answer finds its listeners.
    FetchLeaderBoard();
    ShowTierInTitle(PlayFabOpr->GetTier());
    // Once the prize has been collected, claiming_ keeps the result button from coming back on a
    // later opening.
    Show(ShowResultObjects, PlayFabOpr->DidIWinAnyPrize() && !claiming_);
    Show(LeaderBoardRewardNotification, false);
}

void LeaderBoardManager::OnDisable() {
    Show(RoomListPanel);
    if (PlayFabGateway* g = PlayFabGateway::Get(); g && g == PlayFabOpr) {
        g->MyLeaderBoardCallback.RemoveOwner(this);
        g->LeaderBoardCallback.RemoveOwner(this);
        g->TopLeaderBoardCallback.RemoveOwner(this);
    }
    list_.Stop();
    listRunning_ = false;
    // OwnCount clears this flag only when it ends. A count cut short would leave it set, and Climb
    // waits for it at the next opening.
    IncreasingStat = false;
    ClearRows();
}

void LeaderBoardManager::ClearRows() {
    if (!LeaderBoardContent) return;
    for (const auto& child : LeaderBoardContent->children()) engine::GameObject::Destroy(child.get());
}

std::vector<LeaderBoardEntry*> LeaderBoardManager::Rows() const {
    std::vector<LeaderBoardEntry*> out;
    if (!LeaderBoardContent) return out;
    for (const auto& child : LeaderBoardContent->children())
        if (!child->IsDestroying())
            if (auto* e = child->GetComponent<LeaderBoardEntry>()) out.push_back(e);
    return out;
}

void LeaderBoardManager::FetchLeaderBoard() {
    if (!PlayFabOpr) return;
    Show(LoadingBarLoop);
    // The list routine is stopped before the rows go, or it would keep adding rows of the old list
    // to the emptied board.
    list_.Stop();
    listRunning_ = false;
    ClearRows();
    // Only the own place is asked for here; MyLeaderBoardCallback requests the list itself.
    PlayFabOpr->GetLeaderboardAroundMe();
}

void LeaderBoardManager::FetchLeaderBoardForTier(Tier tier) {
    if (!PlayFabOpr) return;
    Show(LoadingBarLoop);
    list_.Stop();
    listRunning_ = false;
    ClearRows();
    // Goes straight to the list of the chosen tier, without asking for the own entry first.
    PlayFabOpr->GetLeaderboard(Bounded(tier));
}

void LeaderBoardManager::ShowTierInTitle(Tier tier) {
    tier = Bounded(tier);
    if (TierIcon) Images().DrawTier(TierIcon.get(), tier);
    if (TierName) TierName->SetText(Words().Translate(tier), true);
}

void LeaderBoardManager::MyLeaderBoardCallback(const std::vector<Json>& entries, std::optional<TimePoint>) {
    PlayFabGateway* g = PlayFabOpr;
    if (!g) return;
    // Any other number of entries leaves the old and new figures as they were.
    if (entries.size() == 1) {
        const Json& entry = entries.front();
        MyOldRank = g->MyRank;
        MyOldStat = g->MyStat;
        MyNewRank = entry.value("Position", -1);
        MyNewStat = entry.value("StatValue", 0);
        // The pinned row starts from the old figures so that the change can be seen. With an old
        // place of 12 and a new one of 8 it first shows 12 while a climb is due. An old trophy
        // count below 1 means there is nothing to count up from, so the new one shows at once.
        const int rank = g->GoUpInLeaderboard && MyOldRank >= 1 ? MyOldRank : MyNewRank;
        const int stat = MyOldStat >= 1 ? MyOldStat : MyNewStat;
        if (MyLeaderBoardEntry)
            MyLeaderBoardEntry->Initialize(entry.value("PlayFabId", std::string()), rank, g->NickName, stat, g->GetLevel(),
                                           g->VipStatus());
    }
    if (MyLeaderBoardEntry) {
        MyLeaderBoardEntry->gameObject()->SetActive(true);
        MyLeaderBoardEntry->BecameVisible();
    }
    // Needs the old and new trophies stored above, since it counts from one to the other.
    StartCoroutine(OwnCount());
    g->GetCurrentLeaderboard();
}

engine::Routine LeaderBoardManager::OwnCount() {
    IncreasingStat = true;
    const int start = MyOldStat >= 1 ? MyOldStat : MyNewStat;
    if (start < MyNewStat) {
        co_await engine::WaitForSeconds(0.2);
        // Counts in steps of two with a sound each: from 100 to 105 it shows 100, 102 and 104. The
        // SetStat after the loop puts the exact figure, which also covers a count that did not
        // rise.
        for (int value = start; value < MyNewStat; value += 2) {
            if (MyLeaderBoardEntry) MyLeaderBoardEntry->SetStat(value);
            Play("Pop");
            co_await engine::WaitForSeconds(0.05);
        }
    }
    if (MyLeaderBoardEntry) MyLeaderBoardEntry->SetStat(MyNewStat);
    IncreasingStat = false;
}

void LeaderBoardManager::LeaderBoardCallback(const std::vector<Json>& entries, std::optional<TimePoint> nextReset) {
    MaxPlayerCount = static_cast<int>(entries.size());
    Show(LoadingBarLoop, false);
    NextReset = nextReset;
    // An earlier list may still be building; it is stopped so that two routines do not fill the
    // same board.
    list_.Stop();
    ClearRows();
    list_ = StartCoroutine(ListRoutine(entries));
    // Reads NextReset, which therefore has to be stored before this call.
    ShowTopPlayers();
}

LeaderBoardEntry* LeaderBoardManager::AddRow(const std::string& id, int place, const std::string& name, int stat,
                                             int level, bool vip) {
    // Gives null when the template, the container or the row component is missing, so callers that
    // use the row check it.
    if (!LeaderBoardEntryPrefab || !LeaderBoardContent) return nullptr;
    engine::GameObject* go = engine::GameObject::Instantiate(LeaderBoardEntryPrefab.get(), LeaderBoardContent.get());
    go->SetActive(true);
    auto* row = go->GetComponent<LeaderBoardEntry>();
    if (!row) return nullptr;
    row->OpenProfile = [this](const std::string& n, const std::string& i, int l) {
        if (OpenProfile) OpenProfile(n, i, l);
        // The profile opens first, then the board closes itself.
        gameObject()->SetActive(false);
    };
    row->Initialize(id, place, name, stat, level, vip);
    return row;
}

// The entries are taken by value, because the routine runs on after the callback that supplied
// them has returned.
engine::Routine LeaderBoardManager::ListRoutine(std::vector<Json> entries) {
    listRunning_ = true;
    PlayFabGateway* g = PlayFabOpr;
    for (const Json& entry : entries) {
        if (!entry.is_object()) continue;
        const int position = entry.value("Position", 0);
        // Draws the others where they stood before the rise. If the player went from 12 to 8,
        // entries now at 9 to 12 are placed at 8 to 11, which leaves 12 free for the own row.
        const int place = MyNewRank < position && position <= MyOldRank ? position - 1 : position;
        const std::string id = entry.value("PlayFabId", std::string());
        // The own entry is left out when a climb is due, since Climb adds that row itself.
        if (!(g && g->GoUpInLeaderboard && id == PlayFabOperation::ID()))
            AddRow(id, place, entry.value("DisplayName", std::string()), entry.value("StatValue", 0), LevelOf(entry), false);
        // The short wait after each row spreads the building over time instead of doing it all in
        // one frame.
        co_await engine::WaitForSeconds(0.01);
    }
    if (g && g->GoUpInLeaderboard) co_await Climb();
    listRunning_ = false;
}

engine::Routine LeaderBoardManager::Climb() {
    // The pinned row's trophies finish counting before anything moves.
    co_await engine::WaitUntil([this] { return !IncreasingStat; });
    PlayFabGateway* g = PlayFabOpr;
    if (!g) co_return;
    // Cleared before the early returns below, so one rise is animated once.
    g->GoUpInLeaderboard = false;
    if (MyNewRank < 0 || MyNewRank > 99) {
        // Outside the first hundred (or no own entry): only the pinned row moves.
        if (MyLeaderBoardEntry && MyNewRank >= 0) MyLeaderBoardEntry->RefreshRank(MyNewRank);
        co_return;
    }
    LeaderBoardEntry* climbing =
        AddRow(PlayFabOperation::ID(), MyOldRank, PlayFabOperation::UserName(), MyNewStat, g->GetLevel(), g->VipStatus());
    if (!climbing) co_return;
    // Where the row starts: its old place, bounded by the list (an old place of -1, or at or
    // past the rows, starts at the bottom).
    const int last = static_cast<int>(Rows().size()) - 1;
    // The new row was added at the end and counts among the rows, so last is at least 0 and the
    // clamp has a valid range. With 40 rows and an old place of 55, the start is index 39.
    int p = MyOldRank < 0 ? last : std::min(MyOldRank, MaxPlayerCount);
    p = std::clamp(p, 0, last);
    climbing->transform().SetSiblingIndex(p);
    co_await engine::WaitForSeconds(0.5);
    while (true) {
        if (!climbing || !climbing->gameObject()) co_return;
        SnapTo(climbing->gameObject());
        // Each pass moves the row up one place. From 12 to 8 this takes four passes of half a
        // second, with p going through 11, 10, 9 and 8.
        if (MyNewRank < p) {
            --p;
            // Read before the own row moves, so index p still holds the row being overtaken, which
            // then drops to p + 1.
            const auto rows = Rows();
            if (p >= 0 && p < static_cast<int>(rows.size()) && rows[static_cast<std::size_t>(p)] != climbing)
                rows[static_cast<std::size_t>(p)]->RefreshRank(p + 1);
            climbing->RefreshRank(p);
            if (MyLeaderBoardEntry) MyLeaderBoardEntry->RefreshRank(p);
            climbing->transform().SetSiblingIndex(p);
            co_await engine::WaitForSeconds(0.5);
        } else {
            climbing->SetStat(MyNewStat);
            break;
        }
    }
    // Sets the final place even when the loop made no step.
    if (MyLeaderBoardEntry) MyLeaderBoardEntry->RefreshRank(MyNewRank);
}

void LeaderBoardManager::SnapTo(engine::GameObject* row) {
    Play("Pop");
    if (!scrollRect || !row) return;
    const int index = row->transform().GetSiblingIndex();
    // Each row takes its height plus the gap: with a height of 80 and a gap of 10, row 5 starts at
    // 450.
    scrollRect->SetScrollPosition(static_cast<float>(index) * (scrollRect->rowHeight + scrollRect->spacing));
}

void LeaderBoardManager::Update() {
    PlayFabGateway* g = PlayFabOpr;
    // Until the list has brought a reset time, the text is left alone.
    if (g && NextReset && EndTime) {
        if (g->SeasonIsOver()) {
            EndTime->SetText(Words().Translate(TranslateKey::LeaderBoardEnd), true);
        } else {
            // The season counts as ending 24 hours before the reset, so a day is taken off the
            // remaining time. Negative values become 0 in the next line.
            const auto left = std::chrono::duration_cast<std::chrono::seconds>(*NextReset - (g->Now + std::chrono::hours(24)));
            const long long s = std::max<long long>(0, left.count());
            char text[48];
            // Days, hours, minutes and seconds: 93784 seconds read 01:02:03:04.
            std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld:%02lld", s / 86400, s / 3600 % 24, s / 60 % 60, s % 60);
            EndTime->SetText(TextFormat::Format(Words().Translate(TranslateKey::EndsIn), {text}), true);
        }
    }
    // Pictures are asked for when a row is first seen.
    if (scrollRect) {
        const auto [first, lastRow] = scrollRect->VisibleRows();
        // A negative first index means no row is in view. Rows seen before return at once from
        // BecameVisible, so asking every frame costs little.
        if (first >= 0)
            for (int i = first; i <= lastRow; ++i)
                if (auto* go = scrollRect->Row(i))
                    if (auto* row = go->GetComponent<LeaderBoardEntry>()) row->BecameVisible();
    }
}

void LeaderBoardManager::ShowTopPlayers() {
    PlayFabGateway* g = PlayFabOpr;
    if (!g || !NextReset || !TopPlayersButton) return;
    // Uses the same one-day-early end as the countdown. The division drops part days, so the
    // button appears once less than 20 full days are left, which is less than 21 days before the
    // reset.
    const auto days = std::chrono::duration_cast<std::chrono::hours>(*NextReset - (g->Now + std::chrono::hours(24))).count() / 24;
    TopPlayersButton->SetActive(days < 20);
}

void LeaderBoardManager::OnTopPlayersClicked() {
    if (!PlayFabOpr) return;
    Show(LoadingBarLoop);
    PlayFabOpr->GetTopLeaderboard();
}

void LeaderBoardManager::TopLeaderBoardCallback(const std::vector<Json>& entries, std::optional<TimePoint>) {
    Show(LoadingBarLoop, false);
    // The panel has three places to fill, so a shorter list only ends the loading mark and opens
    // nothing.
    if (entries.size() < 3) return;
    for (std::size_t i = 0; i < 3; ++i) {
        const Json& e = entries[i];
        if (i < PlayerImages.size() && PlayerImages[i])
            Images().UpdateProfilePic(PlayerImages[i].get(), e.value("PlayFabId", std::string()));
        if (i < PlayerNames.size() && PlayerNames[i]) PlayerNames[i]->SetText(e.value("DisplayName", std::string()), true);
    }
    Show(TopPlayersPanel);
}

void LeaderBoardManager::ShowPrizes() {
    PlayFabGateway* g = PlayFabOpr;
    if (!g) return;
    Play("Triumph");
    Show(ShowResultObjects, false);
    // The general title stands unless the place has a medal, in which case the rank's own title
    // replaces it below.
    if (TitleText) TitleText->SetText(Words().Translate("GenericReward"), true);
    const int xp = g->GetRewardXP(), coins = g->GetRewardCoin();
    if (StarRewardAmount) StarRewardAmount->text = std::to_string(xp);
    Show(StarRewardObject, xp > 0);
    if (CoinRewardAmount) CoinRewardAmount->text = std::to_string(coins);
    Show(CoinRewardObject, coins > 0);
    if (MyNewRank >= 0 && MyNewRank < static_cast<int>(Medals.size())) {
        Show(Celebration);
        if (TitleText) TitleText->SetText(Words().Translate("Rank" + std::to_string(MyNewRank)), true);
        // The celebration shows for a medal place in any tier, the medal itself in the Diamond
        // tier alone.
        if (Bounded(g->GetTier()) == Tier::Diamond) Show(Medals[static_cast<std::size_t>(MyNewRank)]);
    }
    Show(CollectButton, !claiming_);
    Show(PrizePanel);
}

void LeaderBoardManager::UseLeagueReward() {
    PlayFabGateway* g = PlayFabOpr;
    // The prize is paid once, however often the button is pressed.
    if (!g || claiming_) return;
    // Set before anything is paid. ShowPrizes and OnEnable read it too, so neither offers the
    // prize again.
    claiming_ = true;
    Show(CollectButton, false);
    // Both amounts are read before either is handed out. Coins go to the gateway, while the stars
    // are passed on through the ReceiveStars event; an amount of 0 is skipped.
    const int coins = g->GetRewardCoin(), xp = g->GetRewardXP();
    if (coins > 0) {
        g->GiveCoinReward(coins);
        for (auto& m : Medals) Show(m, false);
    }
    if (xp > 0) ReceiveStars.Raise(xp);
    Show(PrizePanel, false);
}
