#pragma once
// Runs whole games through a game's table scene in one app, reloading the scene for each game and
// stepping frames without sleeping: the clock jumps to the next thing that is due whenever
// nothing needs the next frame, and card moves are instant. Game k's random draws come from
// (seed, k) alone, so a game plays the same whether it runs first or after others.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tools/cardsim/src/GameDriver.h"
#include "tools/cardsim/src/SimOptions.h"

namespace cardsim {

struct RunSummary {
    Options options;
    int endScore = 0;
    std::vector<GameResult> games;  // in play order
    int finished = 0;
    int rounds = 0;
    int wins[2] = {0, 0};
    int contractsMade = 0, contractsFailed = 0, shelemContracts = 0;
    std::uint64_t errors = 0;
    std::uint64_t frames = 0;
    std::vector<std::string> firstErrors;  // the first few error lines, for the report
    // --online: snapshots compared, and games where the members' server records differed
    // (each also counts as an error).
    std::uint64_t snapshots = 0;
    int mismatches = 0;
    double wallSeconds = 0;
    std::string error;  // the run could not start (unknown game, bad options)

    bool ok() const { return error.empty() && errors == 0 && finished == static_cast<int>(games.size()); }
    nlohmann::ordered_json ToJson() const;
};

// The draws of game k of a run.
std::uint64_t GameSeed(std::uint64_t seed, int game);

RunSummary Run(const Options& options);

}  // namespace cardsim
