#pragma once
// The rule set of the table in play, per app; empty until the first table starts. The shared
// card animators, the bots and the bidding panel read it from here.
#include <memory>

#include "core/rules/AbstratGameConfiguration.h"

struct Var {
    static std::shared_ptr<AbstratGameConfiguration>& Config();
};
