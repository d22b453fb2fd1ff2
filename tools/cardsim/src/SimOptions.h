#pragma once
// The simulator's command line:
//   cardsim --game shelem|hokm [--games N] [--seed S] [--type normal|joker|nares]
//           [--score classic|modern] [--end-score 0..3] [--first-game K] [--max-game-seconds T] [--verbose]
//           [--online]
#include <cstdint>
#include <string>

namespace cardsim {

struct Options {
    std::string game = "shelem";
    int games = 1;
    std::uint64_t seed = 1;
    std::string type = "normal";   // the table type: normal, joker or nares
    std::string score = "modern";  // the score type: classic or modern
    int endScore = 3;              // index into the end-score table; the longest game by default
    int firstGame = 0;             // number of the first game: game k's draws follow from (seed, k)
    double maxGameSeconds = 24 * 3600.0;  // table time after which a game counts as stalled
    bool verbose = false;  // every log line goes to stderr
    bool online = false;   // four apps at the online table over the in-process networking service
    bool help = false;

    // False with a message in error when the command line is not understood.
    static bool Parse(int argc, const char* const* argv, Options& out, std::string& error);
    static const char* Usage();
};

}  // namespace cardsim
