// cardsim --online: four apps play whole games at the online table, the members' records match,
// and the same seed plays the same games.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/cardsim/src/SimOptions.h"
#include "tools/cardsim/src/Simulator.h"

namespace {

using cardsim::Options;

// End score index 0 keeps the games short, and the online flag makes Run hand the options to
// RunOnline.
Options Online(const std::string& game, int games, std::uint64_t seed) {
    Options o;
    o.game = game;
    o.games = games;
    o.seed = seed;
    o.endScore = 0;
    o.online = true;
    return o;
}

TEST(CardsimOnline, TheFlagIsParsed) {
    std::vector<const char*> args{"cardsim", "--game", "hokm", "--online"};
    Options o;
    std::string error;
    ASSERT_TRUE(Options::Parse(static_cast<int>(args.size()), args.data(), o, error)) << error;
    EXPECT_TRUE(o.online);
    EXPECT_EQ(o.game, "hokm");
}

TEST(CardsimOnline, WholeGamesOfBothGamesWithMatchingRecords) {
    for (const std::string game : {"shelem", "hokm"}) {
        const cardsim::RunSummary s = cardsim::Run(Online(game, 3, 11));
        EXPECT_TRUE(s.ok()) << game << ": " << s.ToJson().dump();
        EXPECT_EQ(s.finished, 3) << game;
        // A mismatch already counts as an error and would fail ok(); checking it separately tells
        // which kind of failure it was.
        EXPECT_EQ(s.mismatches, 0) << game;
        // Zero mismatches would also come out if nothing had been compared, so a minimum number of
        // snapshots is required too.
        EXPECT_GT(s.snapshots, 100u) << game;
        // More than three rounds in three games means that at least one game went past its first
        // round.
        EXPECT_GT(s.rounds, 3) << game;
        EXPECT_TRUE(s.ToJson().at("online").get<bool>());
    }
}

TEST(CardsimOnline, TheSameSeedPlaysTheSameGames) {
    const cardsim::RunSummary a = cardsim::Run(Online("shelem", 2, 5));
    const cardsim::RunSummary b = cardsim::Run(Online("shelem", 2, 5));
    ASSERT_TRUE(a.ok() && b.ok());
    EXPECT_EQ(a.rounds, b.rounds);
    // Equal frame and snapshot totals show that the four apps were stepped and compared alike in
    // both runs, beyond reaching the same score.
    EXPECT_EQ(a.frames, b.frames);
    EXPECT_EQ(a.snapshots, b.snapshots);
    EXPECT_EQ(a.contractsMade, b.contractsMade);
}

TEST(CardsimOnline, NothingPilesUpFromGameToGame) {
    for (const std::string game : {"shelem", "hokm"}) {
        const cardsim::RunSummary s = cardsim::Run(Online(game, 5, 3));
        ASSERT_TRUE(s.ok()) << game << ": " << s.ToJson().dump();
        // The size is asserted because games[1] is read next and must exist.
        ASSERT_EQ(s.games.size(), 5u);
        // The first game may make what later games reuse; after it, nothing is added.
        const cardsim::GameResult& first = s.games[1];
        // Rooms must be gone entirely, while objects and receivers only have to stay at the level
        // of game 1.
        EXPECT_EQ(first.keptRooms, 0u) << game;
        // Starts at 2 because game 1 is the baseline, so games 2, 3 and 4 are compared with it.
        for (std::size_t k = 2; k < s.games.size(); ++k) {
            EXPECT_EQ(s.games[k].keptObjects, first.keptObjects) << game << " game " << k;
            EXPECT_EQ(s.games[k].keptReceivers, first.keptReceivers) << game << " game " << k;
            EXPECT_EQ(s.games[k].keptRooms, first.keptRooms) << game << " game " << k;
        }
    }
}

}  // namespace
