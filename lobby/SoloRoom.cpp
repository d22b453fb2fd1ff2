/*
 * Passes the selectors' changes on to the stored single-player options and keeps the end-score
 * labels in step with the game type. Start resets the options before it reads the score type back,
 * and shows it without notifying, so that filling the selector does not count as a choice.
 */
#include "lobby/SoloRoom.h"

#include "backend/PlayFabGateway.h"
#include "core/constants/LobbyVar.h"
#include "core/presentation/AudioManger.h"
#include "core/services/SinglePlayerOptions.h"
#include "core/util/Utils.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/UI.h"

void SoloRoom::Start() {
    SinglePlayerOptions::Reset();
    RebuildScores();
    if (auto* s = ScoreTypeSelector.get()) {
        s->SetIndexWithoutNotify(static_cast<int>(SinglePlayerOptions::GetScoreType()));
        s->UpdateUI();
    }
}

void SoloRoom::OnEnable() {
    if (Fee) Fee->text = std::to_string(Utils::GameCoin());
    PlayFabGateway* gw = PlayFabGateway::Get();
    // The fee shows from level 3 on and stays hidden without a gateway.
    if (FeeObjects) FeeObjects->SetActive(gw && gw->GetMaxLevel() > 2);
}

void SoloRoom::Update() { FirstTime = false; }

void SoloRoom::Page() const {
    if (FirstTime) return;
    if (AudioManger* audio = AudioManger::instance()) audio->PlaySound("Page");
}

void SoloRoom::OnGameModeChange(int value) {
    Page();
    // Has to be set before RebuildScores, which picks the score table by it.
    IsJoker = value == 1;
    IsNares = value == 2;
    SinglePlayerOptions::OnGameModeChange(value);
    RebuildScores();
}

void SoloRoom::OnEndScoreChange(int index) {
    Page();
    SinglePlayerOptions::OnEndScoreChange(index);
}

void SoloRoom::OnScoreTypeChange(int value) {
    Page();
    SinglePlayerOptions::OnScoreTypeChange(value);
}

void SoloRoom::RebuildScores() {
    const auto& table = IsJoker ? LobbyVar::JokerScore : LobbyVar::NormalScore;
    for (std::size_t i = 0; i < Scores.size(); ++i) Scores[i] = std::to_string(table[i]);
    if (auto* s = JokerSelector.get()) {
        // The second bound covers a selector with fewer than four items.
        for (std::size_t i = 0; i < Scores.size() && i < s->items.size(); ++i) s->items[i].itemTitle = Scores[i];
        s->UpdateUI();
    }
}
