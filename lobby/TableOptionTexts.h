#pragma once
// The words a table row and an invitation card show for a table's settings. The positions come
// from other clients (room properties, invitation texts), so a position outside a list reads as
// empty instead of indexing anything.
#include <string>
#include <vector>

#include "core/presentation/Localization.h"
#include "platform/engine/Log.h"

namespace TableOptionTexts {

// The entry at position i of a comma-separated option list; empty for a position it lacks.
inline std::string OptionAt(const std::string& list, int i) {
    std::vector<std::string> parts(1);
    for (char ch : list) {
        if (ch == ',') parts.emplace_back();
        else parts.back() += ch;
    }
    if (i < 0 || i >= static_cast<int>(parts.size())) {
        engine::Debug::LogWarning("Option " + std::to_string(i) + " is not in \"" + list + "\"");
        return "";
    }
    return parts[i];
}

// The phrase of a game type ("GT"): Naras 2, Joker 1, Normal 0; empty for anything else.
inline std::string GameTypeText(const Localization& words, int type) {
    switch (type) {
        case 0: return words.Translate("GameNormal");
        case 1: return words.Translate("JokerLobby");
        case 2: return words.Translate("NaresLobby");
        default: return "";
    }
}

inline std::string SpeedText(const Localization& words, int speed) {
    return OptionAt(words.Translate(TranslateKey::PropertyGameSpeedOptions), speed);
}

inline std::string ScoreTypeText(const Localization& words, int scoreType) {
    return OptionAt(words.Translate("PropertyGameScoreTypeOptions"), scoreType);
}

}  // namespace TableOptionTexts
