#include "core/services/SinglePlayerOptions.h"

#include <string>

#include "core/constants/Keys.h"
#include "platform/engine/App.h"
#include "platform/engine/Log.h"

namespace {
engine::Prefs& P() { return engine::App::Current().prefs(); }
}  // namespace

bool SinglePlayerOptions::IsJoker() { return P().HasKey(Keys::IsJoker); }
bool SinglePlayerOptions::IsNares() { return P().HasKey(Keys::IsNares); }

int SinglePlayerOptions::EndScoreIndex() {
    const int index = P().GetInt(Keys::EndScore, DefaultEndScoreIndex);
    if (index < 0 || index > 3) {
        engine::Debug::LogError("Stored end score index " + std::to_string(index) + " is out of range");
        return DefaultEndScoreIndex;
    }
    return index;
}

ScoreType SinglePlayerOptions::GetScoreType() {
    const int value = P().GetInt(Keys::ScoreType, static_cast<int>(DefaultScoreType));
    if (value != static_cast<int>(ScoreType::Classic) && value != static_cast<int>(ScoreType::Modern)) {
        engine::Debug::LogError("Stored score type " + std::to_string(value) + " is unknown");
        return DefaultScoreType;
    }
    return static_cast<ScoreType>(value);
}

void SinglePlayerOptions::Reset() {
    P().DeleteKey(Keys::IsJoker);
    P().DeleteKey(Keys::IsNares);
    P().DeleteKey(Keys::EndScore);
}

void SinglePlayerOptions::OnGameModeChange(int value) {
    if (value == 1) P().SetString(Keys::IsJoker, "True");
    else P().DeleteKey(Keys::IsJoker);
    if (value == 2) P().SetString(Keys::IsNares, "True");
    else P().DeleteKey(Keys::IsNares);
}

void SinglePlayerOptions::OnScoreTypeChange(int value) { P().SetInt(Keys::ScoreType, value); }
void SinglePlayerOptions::OnEndScoreChange(int index) { P().SetInt(Keys::EndScore, index); }
