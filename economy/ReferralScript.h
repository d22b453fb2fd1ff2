#pragma once
// The referral-code entry of the settings page. The service pays the 500-coin bonus when it takes
// the claim ("ReferPrize"), once per account; the bonus dialog's button only shows the coins.
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Object.h"

class Localization;
class CoinManager;
namespace engine {
class GameObject;
}
namespace ui {
class InputField;
class NotificationDialog;
class Text;
}  // namespace ui

class ReferralScript : public engine::Cloneable<ReferralScript> {
public:
    static constexpr int ReferralBonus = 500;

    Localization* Translator = nullptr;
    engine::Ref<CoinManager> MyCoinManager;
    engine::Ref<ui::NotificationDialog> ErrorDialog;
    engine::Ref<engine::GameObject> PrizePanel;
    engine::Ref<ui::Text> RewardAmount;
    engine::Ref<ui::Text> TitleText;
    engine::Ref<engine::GameObject> SettingObjects;
    engine::Ref<ui::InputField> ReferralCode;
    int ReferralReward = 0;

    void SendReferral();
    void ShowReferralBonus(bool success);
    void ReceiveReferralBonus();

    void Awake() override;

private:
    Localization& Words() const;
    void ShowError();
    bool sending_ = false;
};
