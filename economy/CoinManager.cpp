/*
 * Keeps the lobby's coin counter in step with the gateway. OnEnable subscribes to its events, and
 * the handlers turn each one into a signed change for AnimateCoin, either the amount reported or
 * the gap between the service's balance and the counter. AnimateCoin moves CurrentCoinValue at
 * once and lets a coroutine catch the text up. OnDisable must undo each subscription, since the
 * callbacks hold a bare this.
 */
#include "economy/CoinManager.h"

#include <cstdlib>

#include "backend/PlayFabGateway.h"
#include "backend/TextFormat.h"
#include "core/constants/Costs.h"
#include "core/presentation/AudioManger.h"
#include "core/presentation/Localization.h"
#include "core/util/Utils.h"
#include "economy/DailyRewards.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/ui/animation/Animator.h"
#include "platform/ui/widgets/Text.h"

using engine::Debug;

namespace {
void PlayCoinSound(bool big) {
    auto* audio = AudioManger::instance();
    if (!audio) return;
    if (big) audio->PlaySound("Register");
    else audio->PlayCoin();
}

// The "CN" balance of a combined player info; none when it holds no currency.
std::optional<int> BalanceOf(const nlohmann::json& info) {
    // The defaults cover only absent keys; a key present with null or another type still comes
    // through, hence the is_object tests. A "CN" of 350 gives 350, while the text "350" gives
    // none.
    const auto payload = info.value("InfoResultPayload", nlohmann::json::object());
    const auto currency = payload.is_object() ? payload.value("UserVirtualCurrency", nlohmann::json::object())
                                              : nlohmann::json::object();
    if (!currency.is_object() || !currency.contains("CN") || !currency["CN"].is_number_integer()) return std::nullopt;
    return currency["CN"].get<int>();
}
}  // namespace

Localization& CoinManager::Words() const { return Translator ? *Translator : Localization::Default(); }

void CoinManager::Awake() { PlayFabOpr = PlayFabGateway::Get(); }

void CoinManager::Start() {
    // Awake may have run before the gateway existed, so it is looked up again here and in
    // OnEnable.
    if (!PlayFabOpr) PlayFabOpr = PlayFabGateway::Get();
    if (!PlayFabOpr) return;
    SetPlayerCoin(PlayFabOpr->Data.Coin);
    CheckForReward();
}

void CoinManager::OnEnable() {
    if (!PlayFabOpr) PlayFabOpr = PlayFabGateway::Get();
    if (PlayFabOpr) {
        PlayFabGateway& g = *PlayFabOpr;
        // The last argument names the owner, which is the handle OnDisable uses to remove the
        // callback.
        g.PurchaseItemCallback.Add([this](const std::string& item, int price) { OnPurchaseItemCallback(item, price); }, this);
        g.ConsumeCoinpackCallback.Add([this](int coins) { CoinPurchaseCallback(coins); }, this);
        g.ProfilePictureCallback.Add([this] { OnProfilePictureCallback(); }, this);
        // The service took the creation's price with the clan; the counter follows its balance.
        g.ClanCreationCallback.Add([this](int, bool sound) { FollowBalance(sound); }, this);
        g.MyInfoRefresh.Add(
            [this](const nlohmann::json& info) {
                // An answer without a balance leaves the counter alone instead of reading as zero
                // coins.
                if (auto balance = BalanceOf(info)) RefreshCoin(*balance);
            },
            this);
        // The league prize was paid by the service when it raised this.
        g.FollowUpCoinDeposit.Add([this](int amount, bool sound) { AnimateCoin(amount, sound); }, this);
        g.NameUpdateCallBack.Add([this](const std::string& name) { OnNameChangeSuccess(name); }, this);
    }
    if (DailyRewardsInstance) DailyRewardsInstance->onClaimPrize.Add([this](int day) { OnClaimPrizeDailyRewards(day); }, this);
}

void CoinManager::OnDisable() {
    // The stored pointer is compared, not followed, so a gateway that has gone or been replaced is
    // never touched through it.
    if (PlayFabGateway* g = PlayFabGateway::Get(); g && g == PlayFabOpr) {
        g->PurchaseItemCallback.RemoveOwner(this);
        g->ConsumeCoinpackCallback.RemoveOwner(this);
        g->ProfilePictureCallback.RemoveOwner(this);
        g->ClanCreationCallback.RemoveOwner(this);
        g->MyInfoRefresh.RemoveOwner(this);
        g->FollowUpCoinDeposit.RemoveOwner(this);
        g->NameUpdateCallBack.RemoveOwner(this);
    }
    if (DailyRewardsInstance) DailyRewardsInstance->onClaimPrize.RemoveOwner(this);
    // A count cut short never reaches its own last line, so the flag is cleared here.
    counting_ = false;
}

void CoinManager::AddCoin(int value, bool sound) {
    Debug::Log("Add " + std::to_string(value) + " " + std::to_string(CurrentCoinValue));
    // The gateway gets the change before the counter moves; without a gateway only the display
    // changes.
    if (PlayFabOpr) PlayFabOpr->AddCoin(value);
    AnimateCoin(value, sound);
}

void CoinManager::UseCoin(int value, bool sound) {
    if (PlayFabOpr) PlayFabOpr->AddCoin(-value);
    AnimateCoin(-value, sound);
}

void CoinManager::AnimateCoin(int value, bool sound) {
    count_.Stop();
    // This is the target of any count just stopped, not the number on screen. If +500 on 1000 is
    // interrupted by +200, the new count runs from 1500 to 1700 and no coins are lost.
    const int start = CurrentCoinValue;
    if (value > 0) {
        // The big sound needs more than 1000 coins; exactly 1000 still plays the ordinary one.
        if (sound) PlayCoinSound(value > 1000);
        if (CoinChangedValue) CoinChangedValue->text = "+" + std::to_string(value);
        if (CoinAnimator) CoinAnimator->SetTrigger("Add");
    } else if (value < 0) {
        if (sound) PlayCoinSound(false);
        // The minus sign comes with the number, so only gains need a sign added.
        if (CoinChangedValue) CoinChangedValue->text = std::to_string(value);
        if (CoinAnimator) CoinAnimator->SetTrigger("Use");
    }
    // Updated before the count runs, so balance checks and later differences use the final value
    // and not a passing one.
    CurrentCoinValue += value;
    // An inactive counter gets its final number at once instead of a coroutine.
    if (gameObject() && gameObject()->activeInHierarchy()) count_ = StartCoroutine(CoinChangeAnimation(start, value));
    else ShowCount(CurrentCoinValue);
}

engine::Routine CoinManager::CoinChangeAnimation(int start, int value) {
    const int target = start + value;
    if (value == 0) {
        ShowCount(target);
        co_return;
    }
    counting_ = true;
    // Division by 40 keeps larger changes to between 40 and 79 steps: 2000 moves by 50 in 40
    // steps, 79 by 1 in 79. Below 40 the quotient would be 0 and the loop would never end, so the
    // step becomes one coin in the right direction.
    int step = value / 40;
    if (std::abs(value) < 40) step = value > 0 ? 1 : -1;
    int running = start;
    while (true) {
        running += step;
        ShowCount(running);
        co_await engine::WaitForSeconds(0.01);
        // The comparison allows overshoot, as the step rarely divides the change evenly. For 1999
        // the step is 49 and the 41st lands 10 too high; the line after the loop corrects it.
        if ((step > 0 && running >= target) || (step < 0 && running <= target)) break;
    }
    ShowCount(target);
    counting_ = false;
}

void CoinManager::ShowCount(int value) {
    if (CurrentCoinText) CurrentCoinText->text = std::to_string(value);
}

// Reads the balance being counted towards, so the answer doesn't depend on how far the animation
// has come.
bool CoinManager::HasEnoughCoinForGame() const { return CurrentCoinValue >= Utils::GameCoin(); }

void CoinManager::SetPlayerCoin(int value) {
    // A count still running would overwrite the balance set here with its own numbers.
    count_.Stop();
    counting_ = false;
    CurrentCoinValue = value;
    ShowCount(value);
}

void CoinManager::CheckForReward() {
    if (!PlayFabOpr || !PlayFabOpr->NewlyCreated) return;
    RewardAmount = WelcomeBonus;
    if (RewardText)
        RewardText->SetText(TextFormat::Format(Words().Translate(TranslateKey::WelcomeMessage), {std::to_string(WelcomeBonus)}), true);
    if (RewardPanel) RewardPanel->SetActive(true);
    // Cleared once the dialog has been raised, so a later call doesn't offer the bonus again.
    PlayFabOpr->NewlyCreated = false;
}

void CoinManager::ClaimRewardToPlayer() {
    // One claim in flight: a second press before the answer sends nothing more.
    if (RewardAmount <= 0 || claiming_ || !PlayFabOpr) return;
    claiming_ = true;
    engine::Ref<CoinManager> self(this);
    PlayFabOpr->ClaimWelcomeBonus(
        [self](int coins) {
            if (!self) return;
            self->claiming_ = false;
            // Zero closes the claim for good, as the guard at the top then refuses further
            // presses. The amount shown is the one the service answered with.
            self->RewardAmount = 0;
            if (self->RewardPanel) self->RewardPanel->SetActive(false);
            self->AnimateCoin(coins, true);
        },
        [self] {
            // Nothing was paid: the dialog stays for another try.
            if (self) self->claiming_ = false;
        });
}

void CoinManager::OnPurchaseItemCallback(const std::string&, int price) { AnimateCoin(-price, true); }

void CoinManager::CoinPurchaseCallback(int coins) { AnimateCoin(coins, true); }

void CoinManager::OnProfilePictureCallback() {
    // The service charged the picture when it took it; the counter follows.
    if (PlayFabOpr) AnimateCoin(PlayFabOpr->Data.Coin - CurrentCoinValue, true);
}

// Only the gap is animated, so a change already shown by another handler isn't counted twice: a
// counter at 1200 with a balance of 1200 moves by 0.
void CoinManager::RefreshCoin(int balance) { AnimateCoin(balance - CurrentCoinValue, false); }

void CoinManager::OnNameChangeSuccess(const std::string&) {
    // The service charged the change with the new name (nothing for a free one).
    if (PlayFabOpr && PlayFabOpr->FreeChangeName) return;
    FollowBalance(true);
}

void CoinManager::FollowBalance(bool sound) {
    // Data.Coin must already hold the balance after the charge. With 1200 shown and 900 held, the
    // counter moves by -300.
    if (PlayFabOpr) AnimateCoin(PlayFabOpr->Data.Coin - CurrentCoinValue, sound);
}

void CoinManager::OnClaimPrizeDailyRewards(int day) {
    // Without a calendar the reward is 0, which leaves the balance unchanged and plays no sound.
    const int reward = DailyRewardsInstance ? DailyRewardsInstance->GetRewardForDay(day) : 0;
    Debug::Log("Reward [" + std::to_string(reward) + "] Claimed!");
    // The service paid the day's reward when the calendar claimed it.
    AnimateCoin(reward, true);
}
