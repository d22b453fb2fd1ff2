#pragma once
// The lobby's monthly tier board: the own row pinned above the list, the first 100 rows of the
// own tier's board or of a tier chosen in the tier list, the own trophies counting up and the own
// row climbing to its new place after a game, the countdown to the season's end, the top three
// of the highest tier, and the season prize, paid by the service once.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "backend/PlayFabGateway.h"
#include "core/presentation/Tier.h"
#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"

class Localization;
class ImageManager;
class LeaderBoardEntry;
namespace engine {
class GameObject;
}
namespace ui {
class Image;
class ScrollList;
class Text;
}  // namespace ui

class LeaderBoardManager : public engine::Cloneable<LeaderBoardManager> {
public:
    using TimePoint = PlayFabGateway::TimePoint;

    Localization* Translator = nullptr;
    ImageManager* MyImageManager = nullptr;
    engine::Ref<LeaderBoardEntry> MyLeaderBoardEntry;
    engine::Ref<engine::GameObject> LeaderBoardEntryPrefab;
    engine::Ref<engine::GameObject> LeaderBoardContent;
    engine::Ref<ui::ScrollList> scrollRect;
    engine::Ref<engine::GameObject> LoadingBarLoop;
    engine::Ref<engine::GameObject> RoomListPanel;
    engine::Ref<ui::Text> EndTime;
    engine::Ref<ui::Image> TierIcon;
    engine::Ref<ui::Text> TierName;
    engine::Ref<engine::GameObject> TierParent, TierEntryPrefab;
    engine::Ref<engine::GameObject> ShowResultObjects;
    engine::Ref<engine::GameObject> LeaderBoardRewardNotification;
    engine::Ref<engine::GameObject> PrizePanel;
    std::vector<engine::Ref<engine::GameObject>> Medals;
    engine::Ref<ui::Text> TitleText;
    engine::Ref<engine::GameObject> StarRewardObject, CoinRewardObject;
    engine::Ref<ui::Text> StarRewardAmount, CoinRewardAmount;
    engine::Ref<engine::GameObject> Celebration;
    engine::Ref<engine::GameObject> CollectButton;
    // Raised with the XP prize; the rewards screen's ReceiveStars takes it.
    engine::Event<int> ReceiveStars;
    engine::Ref<engine::GameObject> TopPlayersButton, TopPlayersPanel;
    std::vector<engine::Ref<ui::Text>> PlayerNames;
    std::vector<engine::Ref<ui::Image>> PlayerImages;
    engine::Ref<ui::Text> VipDaysHelp;
    // Opens a row's profile card (name, id, level); the board closes itself after.
    std::function<void(const std::string&, const std::string&, int)> OpenProfile;

    int MyOldStat = 0, MyNewStat = 0, MyOldRank = -1, MyNewRank = -1;
    int MaxPlayerCount = 0;
    std::optional<TimePoint> NextReset;
    bool IncreasingStat = false;

    void FetchLeaderBoard();
    void FetchLeaderBoardForTier(Tier tier);
    void MyLeaderBoardCallback(const std::vector<nlohmann::json>& entries, std::optional<TimePoint> time);
    void LeaderBoardCallback(const std::vector<nlohmann::json>& entries, std::optional<TimePoint> nextReset);
    void TopLeaderBoardCallback(const std::vector<nlohmann::json>& entries, std::optional<TimePoint> nextReset);
    void ShowTierInTitle(Tier tier);
    void OnTopPlayersClicked();
    void ShowPrizes();
    void UseLeagueReward();
    void SnapTo(engine::GameObject* row);

    // A tier as the board uses it: one outside Diamond..Hematite reads as Hematite, with a warning.
    static Tier Bounded(Tier tier);
    // The rows of the list, in list order.
    std::vector<LeaderBoardEntry*> Rows() const;
    // The list routine and the climb are done.
    bool Settled() const { return !listRunning_ && !IncreasingStat; }

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    engine::Routine ListRoutine(std::vector<nlohmann::json> entries);
    engine::Routine OwnCount();
    engine::Routine Climb();
    void ClearRows();
    void ShowTopPlayers();
    LeaderBoardEntry* AddRow(const std::string& id, int place, const std::string& name, int stat, int level, bool vip);
    Localization& Words() const;
    ImageManager& Images() const;

    PlayFabGateway* PlayFabOpr = nullptr;
    engine::RoutineHandle list_;
    bool listRunning_ = false;
    bool claiming_ = false;
};
