#pragma once
// The lobby's wallet view: the coin counter and its change animation, the welcome bonus of a new
// account, the daily-reward claims, and the coin movements that follow the gateway's events.
//
// Every credit is a grant the service computes and pays (welcome bonus, daily reward, referral,
// league prize, coin packs); this view only shows what the service paid. Spends go through the
// gateway's AddCoin.
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"

class Localization;
class PlayFabGateway;
class DailyRewards;
namespace engine {
class GameObject;
}
namespace ui {
class Animator;
class Text;
}  // namespace ui

class CoinManager : public engine::Cloneable<CoinManager> {
public:
    static constexpr int WelcomeBonus = 2000;

    Localization* Translator = nullptr;  // null: the app's translation asset
    engine::Ref<ui::Animator> CoinAnimator;
    engine::Ref<ui::Text> CoinChangedValue;
    engine::Ref<ui::Text> CurrentCoinText;
    engine::Ref<engine::GameObject> RewardPanel;
    engine::Ref<ui::Text> RewardText;
    engine::Ref<DailyRewards> DailyRewardsInstance;
    PlayFabGateway* PlayFabOpr = nullptr;
    // The balance the counter shows or counts towards.
    int CurrentCoinValue = 0;
    // Welcome bonus not yet claimed: 2000 while the welcome dialog is up.
    int RewardAmount = 0;

    // A credit or spend through the gateway, then the counter. The service refuses credits that
    // are not its grants; grants are shown with AnimateCoin.
    void AddCoin(int value, bool sound);
    void UseCoin(int value, bool sound);
    // Shows a change of value coins; touches no backend data.
    void AnimateCoin(int value, bool sound);
    // Shows the move to the balance the gateway holds from the service (after a charge it made).
    void FollowBalance(bool sound);
    bool HasEnoughCoinForGame() const;
    void SetPlayerCoin(int value);
    void CheckForReward();
    // The welcome dialog's button: the service pays the bonus once per account.
    void ClaimRewardToPlayer();

    // ---- handlers of the gateway's events ----
    void OnPurchaseItemCallback(const std::string& item, int price);
    void CoinPurchaseCallback(int coins);
    void OnProfilePictureCallback();
    void RefreshCoin(int balance);
    void OnNameChangeSuccess(const std::string& name);
    void OnClaimPrizeDailyRewards(int day);

    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

    // True while the counter is still counting.
    bool Counting() const { return counting_; }

private:
    engine::Routine CoinChangeAnimation(int start, int value);
    void ShowCount(int value);
    Localization& Words() const;

    engine::RoutineHandle count_;
    bool counting_ = false;
    bool claiming_ = false;
};
