/*
 * Pays out a finished game in two stages. Awake reads the gateway's reward figures, draws the bar
 * and shows what was earned; GetTheTrophies then starts the star flight, followed by the trophy
 * flight. DisplayStars also starts IncreaseXP, which deposits the XP and counts the bar up beside
 * the flight; ReceiveStars joins the same path there. A level-up leaves its number in
 * CurrentLevel, which RankUpIfNeeded reads and RankUp sets back to 0.
 */
#include "economy/TrophyManager.h"

#include "backend/PlayFabGateway.h"
#include "core/constants/PhotonVar.h"
#include "core/presentation/AudioManger.h"
#include "core/presentation/ImageManager.h"
#include "core/presentation/Localization.h"
#include "core/util/Utils.h"
#include "platform/engine/App.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/net/Client.h"
#include "platform/ui/animation/Animator.h"
#include "platform/ui/tween/Tweener.h"
#include "platform/ui/widgets/Image.h"
#include "platform/ui/widgets/Slider.h"
#include "platform/ui/widgets/Text.h"

namespace {
void Play(const char* sound) {
    if (auto* audio = AudioManger::instance()) audio->PlaySound(sound);
}
// An unset Ref means nothing to do, so a scene may leave such a panel unwired.
void Show(const engine::Ref<engine::GameObject>& go, bool on = true) {
    if (go) go->SetActive(on);
}
}  // namespace

Localization& TrophyManager::Words() const { return Translator ? *Translator : Localization::Default(); }
ImageManager& TrophyManager::Images() const { return MyImageManager ? *MyImageManager : ImageManager::Default(); }

void TrophyManager::Awake() {
    PlayFabGateway* g = PlayFabGateway::Get();
    if (!g) return;
    g->LogGameRewards();
    // The bar shows the player's level whether or not a game left rewards.
    IncreaseXPNoAnimation(g->EarnRewards ? g->PenaltyRelieve : 0);
    if (!g->EarnRewards) return;
    Show(Screen);
    // Trophies of a closing season would go to a board about to be reset. Until the board has
    // answered with its reset time the season is not known to close: the trophies stay.
    if (g->NextReset && g->SeasonIsOver()) g->NewTrophy = 0;
    NumberOfTrophies = g->NewTrophy;
    if (NumberOfTrophies > 0) {
        if (TrohpyText) TrohpyText->text = "+" + std::to_string(NumberOfTrophies);
        Show(TrophyIcon);
        Show(TrophyPanel);
    }
    NumberOfStars = g->NewXP;
    if (NumberOfStars <= 0) {
        // With no stars DisplayStars returns before it starts IncreaseXP, which makes the other
        // deposit, so this case has to deposit here.
        g->DepositPlayerXP();
    } else {
        if (XPText) XPText->text = "+" + std::to_string(NumberOfStars);
        Show(XPIcon);
        Show(TrophyPanel);
    }
}

// The slider takes a percentage: 30 of 120 gives 25. The need is the divisor and must not be zero.
// The level and XP are recorded even when no widget is set, so ShownLevel and ShownXP still
// answer.
void TrophyManager::DrawBar(int xp, int need, int level) {
    shownXP_ = xp;
    shownLevel_ = level;
    if (ProgressBarText) ProgressBarText->text = std::to_string(xp) + "/" + std::to_string(need);
    if (XpProgressBar) XpProgressBar->SetValue(static_cast<float>(xp) * 100.0f / static_cast<float>(need));
}

// Draws the gateway's XP plus an extra amount at once, storing nothing in the gateway; passing 0
// redraws the present standing.
void TrophyManager::IncreaseXPNoAnimation(int NumberOfXP) {
    PlayFabGateway* g = PlayFabGateway::Get();
    if (!g) return;
    int level = g->GetLevel();
    int xp = g->GetXP() + NumberOfXP;
    int need = Utils::GetLevelExperience(level);
    // Exactly meeting the need is a level-up with 0 XP left. With needs of 100 and then 120, 250
    // XP becomes 150 and then 30, two levels higher. The need must stay above zero or the loop
    // would not end.
    while (xp >= need) {
        ++level;
        xp -= need;
        need = Utils::GetLevelExperience(level);
    }
    DrawBar(xp, need, level);
    if (LevelText) LevelText->text = std::to_string(level);
}

void TrophyManager::GetTheTrophies() {
    // One collection per game, however often the button is pressed.
    if (collected_) return;
    // Set before the coroutine starts, so a second press returns above. Clearing EarnRewards keeps
    // a later Awake from offering the same rewards again.
    collected_ = true;
    if (PlayFabGateway* g = PlayFabGateway::Get()) g->EarnRewards = false;
    if (CollectButton) CollectButton->SetActive(false);
    StartCoroutine(CollectSequence());
}

engine::Routine TrophyManager::CollectSequence() {
    // This wait ends when the last star is launched, not when it lands, so the trophies set off
    // while late stars are still flying.
    co_await DisplayStars(NumberOfStars);
    co_await DisplayTrophies(NumberOfTrophies);
}

void TrophyManager::ReceiveStars(int count) {
    if (count <= 0) return;
    Show(Screen);
    // Redraws the bar at the gateway's present XP, the point from which IncreaseXP starts
    // counting.
    IncreaseXPNoAnimation(0);
    StartCoroutine(DisplayStars(count));
}

engine::Routine TrophyManager::DisplayStars(int star_count) {
    if (star_count <= 0) co_return;
    Play("XP");
    PlayFabGateway* g = PlayFabGateway::Get();
    // Started but not awaited, so the count runs beside the launch loop. PenaltyRelieve is read
    // before IncreaseXP runs, and so before its deposit.
    StartCoroutine(IncreaseXP(star_count, g ? g->PenaltyRelieve : 0));
    auto& random = engine::App::Current().random();
    for (int i = 0; i < star_count; ++i) {
        if (XPPrefab) {
            engine::GameObject* star = engine::GameObject::Instantiate(XPPrefab.get(), XPParent.get());
            star->SetActive(true);
            // Stars start left of x 0 and trophies right of it, which keeps the two swarms apart.
            // Both start at zero scale for OneObject to grow.
            star->transform().SetPosition({random.Range(-1.0f, 0.0f), random.Range(-0.3f, 0.3f), 0});
            star->transform().SetLocalScale({0, 0, 0});
            stars.emplace_back(star);
            OneObject(star, XPEndPosition.get());
        }
        // The pause spreads the launches out: 50 stars take at least half a second.
        co_await engine::WaitForSeconds(0.01);
    }
}

engine::Routine TrophyManager::DisplayTrophies(int trophy_count) {
    if (trophy_count <= 0) co_return;
    Play("XP");
    if (BottomNotificationText) BottomNotificationText->text = "+" + std::to_string(trophy_count);
    Show(BottomNotification);
    auto& random = engine::App::Current().random();
    for (int i = 0; i < trophy_count; ++i) {
        if (TrophyPrefab) {
            engine::GameObject* trophy = engine::GameObject::Instantiate(TrophyPrefab.get(), TrophyParent.get());
            trophy->SetActive(true);
            trophy->transform().SetPosition({random.Range(0.0f, 1.0f), random.Range(-0.3f, 0.3f), 0});
            trophy->transform().SetLocalScale({0, 0, 0});
            trophies.emplace_back(trophy);
            OneObject(trophy, TrophyEndPosition.get());
        }
        co_await engine::WaitForSeconds(0.01);
    }
}

// The object turns and grows for 1 second, then flies for 0.7, landing 1.7 seconds after its
// launch. Shrinking begins with the flight but is spread over 4 seconds. Without an end object it
// shrinks where it stands.
void TrophyManager::OneObject(engine::GameObject* object, engine::GameObject* endPosition) {
    auto& random = engine::App::Current().random();
    ui::Tweener::RotateLocal(object, {0, 0, random.Range(-90.0f, 90.0f)}, 1).SetEase(ui::EaseType::StrongOut);
    ui::Tweener::Scale(object, {1, 1, 1}, 1).SetEase(ui::EaseType::StrongOut);
    if (endPosition)
        ui::Tweener::Move(object, endPosition->transform().position(), 0.7f).SetDelay(1).SetEase(ui::EaseType::StrongInOut);
    ui::Tweener::Scale(object, {0, 0, 0}, 4).SetDelay(1).SetEase(ui::EaseType::StrongOut);
}

// Works out the final level and XP first, then walks the bar there one XP at a time. With 90 XP, a
// gain of 30, no Deposit and a need of 100, the target is the next level at 20: the count runs to
// 99, wraps to 0 and goes on to 20.
engine::Routine TrophyManager::IncreaseXP(int NumberOfXP, int Deposit) {
    PlayFabGateway* g = PlayFabGateway::Get();
    if (!g) co_return;
    int level = g->GetLevel();
    int xp = g->GetXP();
    // Comes after level and XP are read, so the count starts from the old standing whatever the
    // deposit changes, and before the first wait, so the deposit does not depend on the animation
    // finishing.
    g->DepositPlayerXP();
    int targetLevel = level;
    int targetXP = xp + Deposit + NumberOfXP;
    for (int need = Utils::GetLevelExperience(targetLevel); targetXP >= need; need = Utils::GetLevelExperience(targetLevel)) {
        targetXP -= need;
        ++targetLevel;
    }
    counting_ = true;
    // Equals the 1 second delay plus the 0.7 second flight in OneObject, so the bar starts to move
    // as the first star lands.
    co_await engine::WaitForSeconds(1.7);
    int threshold = Utils::GetLevelExperience(level);
    // Both tests are needed: before a level-up the target XP can be below the current XP, such as
    // 20 against 90, and then only the level test keeps the count going.
    while (xp < targetXP || level < targetLevel) {
        ++xp;
        if (xp >= threshold) {
            xp -= threshold;
            ++level;
            CurrentLevel = level;
            threshold = Utils::GetLevelExperience(level);
            if (LevelText) LevelText->text = std::to_string(level);
            if (LevelUpText) LevelUpText->text = std::to_string(level);
            Show(LevelUpObject);
            Show(CeleberationObject);
            Play("LevelUp");
            if (ProfileImage) Images().UpdateProfilePic(ProfileImage.get(), PlayFabOperation::ID());
        }
        DrawBar(xp, threshold, level);
        co_await engine::WaitForSeconds(0.005);
    }
    DrawBar(targetXP, threshold, level);
    counting_ = false;
}

void TrophyManager::RankUpIfNeeded() {
    const int ranks = static_cast<int>(Images().Ranks.size());
    // Level 30 needs at least three entries in Ranks. Zero is tested on its own because it also
    // divides by ten, and it is the value RankUp leaves behind.
    if (CurrentLevel <= 0 || CurrentLevel % 10 != 0 || ranks < CurrentLevel / 10) return;
    StartCoroutine(RankUp(CurrentLevel));
}

engine::Routine TrophyManager::RankUp(int level) {
    if (LevelUpDescription) LevelUpDescription->SetText(Words().Translate("RankUp"), true);
    Show(ProfileObjects);
    Show(LevelUpObject);
    Show(CeleberationObject);
    if (LevelUpAnimator) LevelUpAnimator->SetTrigger("RankUp");
    PlayFabGateway* g = PlayFabGateway::Get();
    const bool vip = g && g->VipStatus();
    ImageManager& images = Images();
    // The old badge is drawn for the level just before the tenth one, 19 when the player reaches
    // 20; the new badge replaces it after the pause.
    if (OldRank) images.DrawRank(OldRank.get(), level - 1, vip);
    co_await engine::WaitForSeconds(0.5);
    if (TopPanelRank) images.DrawRank(TopPanelRank.get(), level, vip);
    if (NewRank) images.DrawRank(NewRank.get(), level, vip);
    if (OldRank) OldRank->gameObject()->SetActive(false);
    if (ShakingContent) ui::Tweener::Move(ShakingContent.get(), {0.3f, 0.3f, 0}, 0.3f).SetEase(ui::EaseType::Wobble);
    Play("RankUp");
    net::Hashtable change;
    change[PhotonVar::PlayerLevel] = static_cast<std::int32_t>(level);
    net::Client::Get().SetLocalPlayerProperties(change);
    CurrentLevel = 0;
}
