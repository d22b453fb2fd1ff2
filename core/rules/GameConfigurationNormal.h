#pragma once
// The plain 52-card game: 100 card points plus 13 tricks of 5, four cards in the widow. Hokm
// tables use it for its deck size.
#include "core/rules/AbstratGameConfiguration.h"

class GameConfigurationNormal : public AbstratGameConfiguration {
public:
    GameConfigurationNormal() : AbstratGameConfiguration(52, 165, 190, 100, 4, false) {}
};
