#pragma once
// The single-player table options kept in stored preferences: the lobby's setup writes them, the
// single-player tables read them at their first frame.
#include "core/cards/CardEnums.h"

struct SinglePlayerOptions {
    static constexpr int DefaultEndScoreIndex = 2;
    static constexpr ScoreType DefaultScoreType = ScoreType::Modern;

    // ---- read by the tables ----
    static bool IsJoker();  // "PrefabKey11" exists
    static bool IsNares();  // "PrefabKey10" exists
    // "PrefabKey12": an index 0..3 into the end-score tables; 2 when absent. A stored value
    // outside 0..3 is logged and reads as 2.
    static int EndScoreIndex();
    // "PrefabKey23": Classic 0 or Modern 1; Modern when absent. Another stored value is logged and
    // reads as Modern.
    static ScoreType GetScoreType();

    // ---- written by the lobby's setup ----
    // Drops the game type and end score (the score type stays), as a new visit of the setup does.
    static void Reset();
    // 1 Joker, 2 Nares, anything else Normal.
    static void OnGameModeChange(int value);
    static void OnScoreTypeChange(int value);
    static void OnEndScoreChange(int index);
};
