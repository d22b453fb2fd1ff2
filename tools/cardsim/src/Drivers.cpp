/*
 * Maps a game's name to the function that makes its driver, so adding a game takes one more row in
 * the table.
 */
#include <functional>
#include <utility>

#include "tools/cardsim/src/GameDriver.h"
#include "tools/cardsim/src/HokmDriver.h"
#include "tools/cardsim/src/ShelemDriver.h"

namespace cardsim {

namespace {

// The games the simulator knows, by their --game name.
const std::vector<std::pair<std::string, std::function<std::unique_ptr<GameDriver>()>>>& Table() {
    // Built on the first call and kept, so the returned reference stays valid.
    static const std::vector<std::pair<std::string, std::function<std::unique_ptr<GameDriver>()>>> table{
        {"shelem", MakeShelemDriver},
        {"hokm", MakeHokmDriver},
    };
    return table;
}

}  // namespace

std::unique_ptr<GameDriver> MakeDriver(const std::string& game) {
    for (const auto& [name, make] : Table())
        if (name == game) return make();
    // An unknown name gives null, which the caller must check for.
    return nullptr;
}

std::vector<std::string> DriverNames() {
    std::vector<std::string> names;
    for (const auto& entry : Table()) names.push_back(entry.first);
    return names;
}

}  // namespace cardsim
