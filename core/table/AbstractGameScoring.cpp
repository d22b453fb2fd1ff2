// Round scoring, the end-of-game test, score texts, summary rows and the rewards of a round or a
// game (handed to the gateway's pending rewards).
#include <algorithm>
#include <cstdlib>
#include <limits>
#include <memory>

#include "core/data/AbstractDataManager.h"
#include "core/presentation/AudioManger.h"
#include "core/presentation/TranslateKey.h"
#include "core/rules/AbstratGameConfiguration.h"
#include "core/seats/CardPlayer.h"
#include "core/services/PlayFabOperation.h"
#include "core/table/AbstractGame.h"
#include "core/widgets/SummeryEntry.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/ui/kit/ModalWindow.h"
#include "platform/ui/tween/Tweener.h"
#include "platform/ui/widgets/Text.h"

namespace {

// Turns the points of a round into signed team scores, decides when the game is over, writes the
// results to the widgets and passes trophies and XP to the gateway. Totals come from the data
// manager; the functions here read them and never store them. CalculateRoundScore puts the outcome
// text into the score window and OpenScoreWindow shows it, so the calculation has to come first.
// Rewards are skipped for spectators, and trophies also need the minimum level. Widget references
// are tested before use, so a table lacking some of them still gets its scores.
constexpr int kRewardLevel = 5;  // trophies start at this level

// Saturates instead of wrapping: 40000 becomes 32767, whereas a bare cast would turn it into a
// negative total.
std::int16_t ToShort(int v) {
    return static_cast<std::int16_t>(
        std::clamp(v, int(std::numeric_limits<std::int16_t>::min()), int(std::numeric_limits<std::int16_t>::max())));
}

}  // namespace

// The opposing team keeps the points it took; only the leader's score depends on the bid. With a
// bid of 120, taking 130 against 35 gives 120, or 130 under Classic scoring. Taking 100 against 65
// gives -120, and 60 against 105 gives -240.
void AbstractGame::CalculateRoundScore(int LeaderScore, int OppositeScore, int& LeaderRoundScore,
                                       int& OppositeRoundScore) {
    const int L = LeaderScore, O = OppositeScore;
    // Set before the guard below, so both outputs hold a value even on the error path.
    OppositeRoundScore = O;
    if (ScoreLeaderName) ScoreLeaderName->text = Leader ? Leader->PlayerName : "";
    if (!GameConfig || !DataManager) {
        engine::Debug::LogError("Round score without a rule set or data manager");
        LeaderRoundScore = 0;
        return;
    }
    const int B = DataManager->GetHighestBid(false);
    const int T = GameConfig->TOTAL_SCORE;
    TranslateKey outcome;
    // These bids are scored from the rule set's total T, not the bid number: 2T if the opponents
    // took nothing, -2T if they took no more than the leader, otherwise -4T.
    if (GameConfig->IsShelem(B) || GameConfig->IsSuperShelem(B)) {
        if (O == 0) LeaderRoundScore = 2 * T, outcome = TranslateKey::ScoreShelemP;
        else if (L >= O) LeaderRoundScore = -2 * T, outcome = TranslateKey::ScoreN;
        else LeaderRoundScore = -4 * T, outcome = TranslateKey::ScoreDoubleN;
    } else {
        // A sweep pays double the bid and is tested first, so it also wins over the Classic rule
        // of paying the points taken.
        if (O == 0) LeaderRoundScore = 2 * B, outcome = TranslateKey::ScoreP;
        else if (L >= B) LeaderRoundScore = GameScoreType == ScoreType::Classic ? L : B, outcome = TranslateKey::ScoreP;
        else if (L >= O) LeaderRoundScore = -B, outcome = TranslateKey::ScoreN;
        else LeaderRoundScore = -2 * B, outcome = TranslateKey::ScoreDoubleN;
    }
    if (ScoreWindow) {
        ScoreWindow->descriptionText = Translate(outcome);
        ScoreWindow->UpdateUI();
    }
}

// Under Modern scoring the threshold lies one full round's points below the end score: an end
// score of 1000 and a round total of 165 give 835. Other score types, or a missing rule set, give
// the end score itself.
int AbstractGame::GET_SAFE_THRESHOLD() const {
    if (GameScoreType == ScoreType::Modern && GameConfig) return GAME_END_SCORE - GameConfig->TOTAL_SCORE;
    return GAME_END_SCORE;
}

// score1 belongs to the team of screen seat 0 and score2 to that of seat 1; each is added to that
// team's stored total, so pass only points the totals do not yet include.
bool AbstractGame::GameFinished(int score1, int score2) {
    if (IsGameFinished) return true;
    if (!DataManager || !DataManager->Data) return false;  // an online table before its first state
    const int a = score1 + DataManager->GetTotalScore(GamePlayers[0].get(), true);
    const int b = score2 + DataManager->GetTotalScore(GamePlayers[1].get(), true);
    // A tie always plays on, even when both teams have passed the end score.
    if (a == b) return false;
    if (a >= GAME_END_SCORE || b >= GAME_END_SCORE) return true;
    // A lead as large as the end score also ends the game: with 1000, totals of 550 and -450 are
    // enough.
    return std::abs(a - b) >= GAME_END_SCORE;
}

// The colour follows success, not the sign of the number. Seat 0's call also colours the score
// window's texts.
void AbstractGame::ShowScore(int player, bool success, int ScoreToShow, int Score) {
    if (player < 0 || player > 3) return;
    const bool plus = ScoreToShow > 0;
    const engine::Color colour = success ? engine::Color{0, 1, 0, 1} : engine::Color{1, 0, 0, 1};
    if (auto* t = PlayerScores[player].get()) {
        t->text = plus ? "+" + std::to_string(ScoreToShow) : std::to_string(ScoreToShow);
        t->color = colour;
    }
    if (auto* t = ScoreEffectValue[player].get()) {
        t->text = plus ? "+" + std::to_string(Score) : std::to_string(Score);
        t->color = colour;
    }
    if (player == 0) {
        if (ScoreDescription) ScoreDescription->color = colour;
        if (ScoreLeaderName) ScoreLeaderName->color = colour;
    }
    LabelsChanged();
}

void AbstractGame::UpdateGameScoreBoard(bool server) {
    if (!DataManager) return;
    const int own = LocalPlayer()->PlayerId;
    // Teams follow seat parity, so the next seat is always an opponent. For own seat 3, mine is 1
    // and (3 + 1) % 4 reads seat 0 for the other total.
    const int mine = own % 2;
    if (TotalScore[mine]) TotalScore[mine]->text = std::to_string(DataManager->GetTotalScore(own, server));
    if (TotalScore[1 - mine])
        TotalScore[1 - mine]->text = std::to_string(DataManager->GetTotalScore((own + 1) % 4, server));
}

void AbstractGame::CreateSummeryEntry(int team, const std::string& leader, int bid, int earned, int lost,
                                      int total02, int total13) {
    if (!SummeryEntryPrefab) return;
    engine::GameObject* row = engine::GameObject::Instantiate(SummeryEntryPrefab.get(), SummeryEntryContent.get());
    if (originalPosition) row->transform().SetPosition(originalPosition->transform().position());
    row->SetActive(true);
    // The bid is clamped before narrowing to a byte; otherwise 300 would arrive as 44.
    if (SummeryEntry* entry = row->GetComponent<SummeryEntry>())
        entry->Initialize(team, leader, static_cast<std::uint8_t>(std::clamp(bid, 0, 255)), earned, lost,
                          ToShort(total02), ToShort(total13));
    else
        engine::Debug::LogError("The summary row template has no SummeryEntry");
}

// Negative amounts pass through as losses; only zero is dropped. RoundTrophy changes only when the
// gateway is also told, so the two stay in step.
void AbstractGame::EarnTrophy(int trophy) {
    PlayFabOperation* gateway = PlayFabOperation::instance();
    if (!gateway || trophy == 0 || AmISpectator || gateway->GetLevel() < kRewardLevel) return;
    // Logs the round's sum as it stood before this amount is added.
    engine::Debug::Log("Earning " + std::to_string(trophy) + " trophies: " + std::to_string(RoundTrophy));
    RoundTrophy += trophy;
    gateway->AddNewTrophy(trophy, FriendlyTable);
}

void AbstractGame::OpenScoreWindow() {
    if (!ScoreWindow) return;
    ScoreWindow->UpdateUI();
    ScoreWindow->OpenWindow();
}

// Unlike trophies, XP has no minimum level.
void AbstractGame::EarnXP(int xp) {
    PlayFabOperation* gateway = PlayFabOperation::instance();
    if (!gateway || xp == 0 || AmISpectator) return;
    gateway->AddNewXP(xp, FriendlyTable);
}

// Adds up the trophy values of the three other seats; the local seat 0 is left out, and players
// below the reward level count for nothing.
int AbstractGame::GetTotalTrophy() {
    PlayFabOperation* gateway = PlayFabOperation::instance();
    if (!gateway) return 0;
    int total = 0;
    for (int i = 1; i < 4; ++i) {
        const CardPlayer* p = GamePlayers[i].get();
        if (p->PlayerLevel < kRewardLevel) continue;
        const int value = gateway->GetTrophyFarm(p->PlayFabID);
        engine::Debug::Log("Trophy from " + p->PlayerName + " -> " + std::to_string(value));
        total += value;
    }
    return total;
}

// Purely visual: it grants nothing. Each qualifying opponent sends out its trophy value times pts
// trophies, so a pts of zero or less launches none.
void AbstractGame::ShowOffTrophyGain(int pts, int xp) {
    PlayFabOperation* gateway = PlayFabOperation::instance();
    if (AmISpectator || !gateway || gateway->GetLevel() < kRewardLevel) return;
    // A fresh counter per show-off: trophies still flying from an earlier one keep their own.
    auto shown = std::make_shared<int>(0);
    engine::Ref<ui::Text> gain = TotalTrophyGain;
    if (TotalTrophyGain) TotalTrophyGain->text = "+0";
    if (TotalXpGain) TotalXpGain->text = "+" + std::to_string(xp);

    for (int i = 1; i < 4; ++i) {
        const CardPlayer* p = GamePlayers[i].get();
        if (p->PlayerLevel < kRewardLevel || !TrophyPrefab || !TrophyPositions[i]) continue;
        const int f = gateway->GetTrophyFarm(p->PlayFabID);
        if (f <= 0) continue;
        const int b = 2 * i;
        for (int k = 0; k < f * pts; ++k) {
            engine::GameObject* t = engine::GameObject::Instantiate(TrophyPrefab.get(), TrophyPositions[i].get());
            t->transform().SetLocalPosition({0, 0, 0});
            t->transform().SetLocalScale({0.5f, 0.5f, 1});
            t->SetActive(true);
            const engine::Vec3 drift{effectRandom_.Range(-50.0f, 50.0f), effectRandom_.Range(-50.0f, 50.0f), 0};
            ui::Tweener::MoveLocal(t, drift, 1);
            ui::Tweener::RotateLocal(t, {0, 0, 20}, 0.5f)
                .SetDelay(0.5f)
                .SetEase(ui::EaseType::Wobble)
                .SetLoops(-1);
            // Staggers the departures by 0.2 seconds, with each seat starting 0.4 after the
            // previous one: seat 1 leaves at 2.4, 2.6, 2.8 and seat 2 from 2.8. The two-second
            // base lets the one-second drift finish first.
            const float d = static_cast<float>(b + k) * 0.2f + 2;
            engine::Ref<engine::GameObject> self(t);
            ui::Tweener::Move(t, {-6.5f, 7, 0}, 1)
                .SetDelay(d)
                .SetEase(ui::EaseType::InOut)
                .OnComplete([shown, gain, self] {
                    PlaySound("CrownEnd");
                    ++*shown;
                    if (gain) gain->text = "+" + std::to_string(*shown);
                    if (engine::GameObject* go = self.get()) {
                        go->SetActive(false);
                        engine::GameObject::Destroy(go);
                    }
                });
            // The icon starts shaking 0.3 seconds before the trophy's one-second flight ends.
            if (TrohpyIcon)
                ui::Tweener::Shake(TrohpyIcon.get(), ui::Tweener::Channel::Position, {5, 5, 0}, 1).SetDelay(d + 0.7f);
        }
    }
    if (RewardPanel) {
        // The panel slides in after two seconds, just ahead of the first departure, and leaves
        // again at six.
        ui::Tweener::Move(RewardPanel.get(), {-10, 7, 0}, 0.5f).SetDelay(2);
        ui::Tweener::Move(RewardPanel.get(), {-10, 20, 0}, 0.5f).SetDelay(6);
    }
}
