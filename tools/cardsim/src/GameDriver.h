#pragma once
// What the simulator needs of one game: its scene, its stored options, the hooks that count a
// game's rounds and contracts, and the stand-in that acts for the local seat. Each game (Shelem,
// Hokm) has its driver; MakeDriver picks it by name.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tools/cardsim/src/SimOptions.h"

namespace engine {
class App;
}

namespace cardsim {

// What one game came to.
struct GameResult {
    bool finished = false;
    int rounds = 0;
    int winner = -1;           // 0: seats 0 and 2, 1: seats 1 and 3; -1 unfinished
    int contractsMade = 0;     // Shelem contracts, or hands the hakem's side won (Hokm)
    int contractsFailed = 0;
    int shelemContracts = 0;   // Shelem and Super Shelem bids (Shelem only)
    std::uint64_t errors = 0;  // filled by the runner
    std::uint64_t frames = 0;  // filled by the runner
    // --online: what the four apps and the service still hold once the game is left (objects,
    // remote-call receivers, rooms); the same after every game.
    std::uint64_t keptObjects = 0, keptReceivers = 0, keptRooms = 0;
};

class GameDriver {
public:
    virtual ~GameDriver() = default;

    // A message when the options do not fit this game; empty when they do.
    virtual std::string Check(const Options& /*options*/) const { return ""; }
    // The app-version text the game runs under (it tells the shared code which game runs).
    virtual std::string AppVersion() const = 0;
    virtual void Register(engine::App& app) = 0;
    virtual std::string SceneName() const = 0;
    // The table options, written to stored preferences before each game's scene is loaded.
    virtual void WriteOptions(engine::App& app, const Options& options) = 0;
    // Right after the scene was built and before its first frame: instant card moves, the local
    // seat's stand-in, the counters.
    virtual bool BeginGame(engine::App& app) = 0;
    virtual bool GameOver() const = 0;
    virtual GameResult Result() const = 0;
    // The total (points or hands) that ends a game under these options.
    virtual int EndScore(const Options& options) const = 0;
};

std::unique_ptr<GameDriver> MakeDriver(const std::string& game);
std::vector<std::string> DriverNames();

}  // namespace cardsim
