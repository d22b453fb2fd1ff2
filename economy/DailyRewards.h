#pragma once
// The daily-reward calendar: seven days of coins, one claim per day of the service's clock, the
// next day counting on and a missed day starting the week again. The service keeps the record
// and pays the reward ("ClaimDailyReward"); the calendar shows which day is due from the
// gateway's LastRewardTime, LastRewardValue and Now, and raises onClaimPrize with the day claimed.
#include <map>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/Object.h"

class PlayFabGateway;
namespace ui {
class Button;
class Text;
}  // namespace ui

class DailyRewards : public engine::Cloneable<DailyRewards> {
public:
    static constexpr int Days = 7;

    // Coins by day (1 to 7); the title data "DailyRewards" replaces them when it lists seven.
    std::vector<int> Rewards{100, 150, 200, 250, 300, 400, 500};
    engine::Event<int> onClaimPrize;
    // One button and one text per day; the claim button claims the day that is due.
    std::vector<engine::Ref<ui::Button>> DayButtons;
    std::vector<engine::Ref<ui::Text>> DayTexts;
    engine::Ref<ui::Button> ClaimButton;

    // The day that can be claimed now (1 to 7), 0 when today's was claimed.
    int AvailableDay() const;
    // The coins the service paid for that day's last claim, else the calendar's figure.
    int GetRewardForDay(int day) const;
    // Claims the due day; nothing while a claim is in flight or nothing is due.
    void ClaimPrize();
    // Days and the claim button drawn from the record.
    void Refresh();

    void Start() override;
    void OnEnable() override;

private:
    PlayFabGateway* Gateway() const;
    std::map<int, int> paid_;
    bool claiming_ = false;
};
