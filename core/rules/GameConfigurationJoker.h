#pragma once
// The 54-card game with two jokers: 135 card points plus 13 tricks of 5, six cards in the widow.
#include "core/rules/AbstratGameConfiguration.h"

class GameConfigurationJoker : public AbstratGameConfiguration {
public:
    GameConfigurationJoker() : AbstratGameConfiguration(54, 200, 225, 120, 6, true) {}
};
