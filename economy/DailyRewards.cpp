/*
 * Works out which day of a seven-day reward week is due, draws that into the day buttons and
 * texts, and sends a claim to the gateway. Everything starts from AvailableDay, which reads the
 * gateway's record and clock; Refresh draws its result and ClaimPrize asks it before claiming. The
 * claiming_ flag links the two: while it is set, no button can be pressed and no second claim
 * starts.
 */
#include "economy/DailyRewards.h"

#include <chrono>
#include <sstream>

#include "backend/PlayFabGateway.h"
#include "platform/backend/ServiceClock.h"
#include "platform/engine/Log.h"
#include "platform/ui/widgets/Button.h"
#include "platform/ui/widgets/Text.h"

using engine::Debug;

namespace {
using Clock = std::chrono::system_clock;

// The UTC day number of a time.
long long DayOf(Clock::time_point t) {
    return std::chrono::floor<std::chrono::days>(t).time_since_epoch().count();
}
}  // namespace

PlayFabGateway* DailyRewards::Gateway() const { return PlayFabGateway::Get(); }

void DailyRewards::Start() {
    if (PlayFabGateway* g = Gateway()) {
        if (auto list = g->TitleValue("DailyRewards")) {
            std::vector<int> days;
            std::stringstream in(*list);
            bool ok = true;
            for (std::string part; std::getline(in, part, ',');) {
                try {
                    days.push_back(std::stoi(part));
                } catch (const std::exception&) {
                    ok = false;
                }
            }
            // The list replaces the defaults only as a whole, so one unreadable part or a wrong
            // count leaves Rewards as it was.
            if (ok && days.size() == Days) Rewards = days;
            else Debug::LogWarning("The title data \"DailyRewards\" is not seven numbers: " + *list);
        }
    }
    Refresh();
}

void DailyRewards::OnEnable() { Refresh(); }

int DailyRewards::AvailableDay() const {
    PlayFabGateway* g = Gateway();
    if (!g || g->Data.LastRewardTime.empty()) return 1;
    const auto seconds = backend::ServiceClock::Parse(g->Data.LastRewardTime);
    if (!seconds) {
        Debug::LogWarning("The last daily reward time does not read: " + g->Data.LastRewardTime);
        return 1;
    }
    const Clock::time_point last = PlayFabGateway::FromServiceTime(*seconds);
    const long long today = DayOf(g->Now), lastDay = DayOf(last);
    if (lastDay >= today) return 0;
    // Calendar days are compared, not elapsed hours: a claim at 23:50 makes the next day due at
    // 00:00 UTC. A last value of 3 gives day 4, and 7 starts again at 1.
    if (lastDay == today - 1) {
        const int value = g->Data.LastRewardValue;
        return value >= 1 && value < Days ? value + 1 : 1;
    }
    return 1;
}

int DailyRewards::GetRewardForDay(int day) const {
    if (auto it = paid_.find(day); it != paid_.end()) return it->second;
    if (day < 1 || day > static_cast<int>(Rewards.size())) return 0;
    return Rewards[static_cast<std::size_t>(day - 1)];
}

void DailyRewards::ClaimPrize() {
    PlayFabGateway* g = Gateway();
    if (!g || claiming_ || AvailableDay() == 0) return;
    // Set before Refresh, so that the redraw already disables the buttons.
    claiming_ = true;
    Refresh();
    // The answer may come after this object is gone, so both callbacks test the reference first.
    engine::Ref<DailyRewards> self(this);
    g->ClaimDailyReward(
        [self](int day, int coins) {
            if (!self) return;
            self->claiming_ = false;
            if (coins > 0) {
                self->paid_[day] = coins;
                self->onClaimPrize.Raise(day);
            }
            self->Refresh();
        },
        [self] {
            if (!self) return;
            self->claiming_ = false;
            self->Refresh();
        });
}

void DailyRewards::Refresh() {
    const int due = AvailableDay();
    for (int d = 1; d <= Days; ++d) {
        const auto i = static_cast<std::size_t>(d - 1);
        if (i < DayTexts.size() && DayTexts[i]) DayTexts[i]->text = "+" + std::to_string(GetRewardForDay(d));
        if (i < DayButtons.size() && DayButtons[i]) DayButtons[i]->interactable = d == due && !claiming_;
    }
    if (ClaimButton) ClaimButton->interactable = due != 0 && !claiming_;
}
