/*
 * Turns a typed referral code into a player id, sends it as a claim and shows the outcome.
 * SendReferral decodes and sends, the gateway's ReferralCallback brings the answer to
 * ShowReferralBonus, and ReceiveReferralBonus ends the dialog with the coin animation. The
 * sending_ flag spans the request and its answer, so Awake must have registered the callback
 * before a claim goes out.
 */
#include "economy/ReferralScript.h"

#include <exception>

#include "backend/PlayFabGateway.h"
#include "core/presentation/Localization.h"
#include "core/util/Utils.h"
#include "economy/CoinManager.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/kit/NotificationDialog.h"
#include "platform/ui/widgets/InputField.h"
#include "platform/ui/widgets/Text.h"

Localization& ReferralScript::Words() const { return Translator ? *Translator : Localization::Default(); }

void ReferralScript::Awake() {
    PlayFabGateway* g = PlayFabGateway::Get();
    if (!g) return;
    // The last referral entry made answers the claims.
    g->ReferralCallback.Clear();
    engine::Ref<ReferralScript> self(this);
    g->ReferralCallback.Add([self](bool ok) {
        if (self) self->ShowReferralBonus(ok);
    });
}

void ReferralScript::ShowError() {
    if (ErrorDialog) ErrorDialog->Show("", Words().Translate(TranslateKey::ReferralCodeNotFound));
}

void ReferralScript::SendReferral() {
    const std::string code = ReferralCode ? ReferralCode->text() : std::string();
    // A second press while a claim is unanswered sends nothing.
    if (code.empty() || sending_) return;
    std::string id;
    // A code that cannot be decoded ends with the error dialog and no request, leaving sending_
    // false for another try.
    try {
        id = Utils::DecodeEncodeID(code, false);
    } catch (const std::exception&) {
        ShowError();
        return;
    }
    PlayFabGateway* g = PlayFabGateway::Get();
    if (!g) return;
    sending_ = true;
    g->SendReferral(id, g->NickName);
}

void ReferralScript::ShowReferralBonus(bool success) {
    sending_ = false;
    // Once true, ReferralTo stays true: a later failed claim does not clear it.
    if (PlayFabGateway* g = PlayFabGateway::Get()) g->Data.ReferralTo = success || g->Data.ReferralTo;
    if (!success) {
        ShowError();
        return;
    }
    if (RewardAmount) RewardAmount->text = std::to_string(ReferralBonus);
    ReferralReward = ReferralBonus;
    if (TitleText) TitleText->SetText(Words().Translate(TranslateKey::ReferralBonus), true);
    if (PrizePanel) PrizePanel->SetActive(true);
    if (SettingObjects) SettingObjects->SetActive(false);
    gameObject()->SetActive(false);
}

void ReferralScript::ReceiveReferralBonus() {
    if (ReferralReward > 0 && MyCoinManager) MyCoinManager->AnimateCoin(ReferralReward, true);
    // Zeroed so a second press animates no coins.
    ReferralReward = 0;
    if (PrizePanel) PrizePanel->SetActive(false);
}
