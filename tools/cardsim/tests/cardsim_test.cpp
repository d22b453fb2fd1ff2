// The simulator: its command line, repeatable games, games that do not depend on what was played
// before them in the same app, and its summary line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/cardsim/src/SimOptions.h"
#include "tools/cardsim/src/Simulator.h"

namespace {

using cardsim::Options;

// Takes the arguments by value, so putting the program name in front leaves the caller's list as
// it was.
bool Parse(std::vector<const char*> args, Options& o, std::string& error) {
    args.insert(args.begin(), "cardsim");
    return Options::Parse(static_cast<int>(args.size()), args.data(), o, error);
}

TEST(CardsimOptions, CommandLines) {
    struct Case {
        std::vector<const char*> args;
        bool ok;
        const char* errorPart;
    };
    const std::vector<Case> cases{
        {{}, true, ""},
        {{"--game", "shelem", "--games", "12", "--seed", "9", "--type", "joker", "--score", "classic", "--end-score",
          "1", "--first-game", "4", "--max-game-seconds", "600"},
         true, ""},
        {{"--type", "hokm"}, false, "--type"},
        {{"--end-score", "4"}, false, "--end-score"},
        {{"--games", "-1"}, false, "--games"},
        {{"--games", "ten"}, false, "--games"},
        {{"--seed"}, false, "missing value"},
        {{"--colour", "red"}, false, "unknown option"},
        {{"--max-game-seconds", "0"}, false, "--max-game-seconds"},
    };
    for (const Case& c : cases) {
        Options o;
        std::string error;
        EXPECT_EQ(Parse(c.args, o, error), c.ok) << error;
        // A refused command line must also name its cause; for accepted ones errorPart is unused.
        if (!c.ok) {
            EXPECT_NE(error.find(c.errorPart), std::string::npos) << error;
        }
    }
    Options o;
    std::string error;
    ASSERT_TRUE(Parse(cases[1].args, o, error));
    EXPECT_EQ(o.games, 12);
    EXPECT_EQ(o.seed, 9u);
    EXPECT_EQ(o.type, "joker");
    EXPECT_EQ(o.score, "classic");
    EXPECT_EQ(o.endScore, 1);
    EXPECT_EQ(o.firstGame, 4);
    EXPECT_EQ(o.maxGameSeconds, 600);
    // o still holds end score 1 from the parse before, so getting 3 here also shows that Parse
    // puts back the defaults instead of leaving old values.
    ASSERT_TRUE(Parse({}, o, error));
    EXPECT_EQ(o.endScore, 3) << "the longest game by default";
}

// Seed 5 is fixed because the tests compare separate runs with each other. End score index 0
// replaces the default 3, which stands for the longest game.
Options Short(int games, int first = 0) {
    Options o;
    o.games = games;
    o.seed = 5;
    o.endScore = 0;
    o.firstGame = first;
    return o;
}

// The frame count is the most sensitive of these: two games may agree in rounds and winner by
// chance, but a different course of play will usually take a different number of frames.
void ExpectSame(const cardsim::GameResult& a, const cardsim::GameResult& b) {
    EXPECT_EQ(a.finished, b.finished);
    EXPECT_EQ(a.rounds, b.rounds);
    EXPECT_EQ(a.winner, b.winner);
    EXPECT_EQ(a.contractsMade, b.contractsMade);
    EXPECT_EQ(a.contractsFailed, b.contractsFailed);
    EXPECT_EQ(a.frames, b.frames);
}

TEST(Cardsim, TheSameSeedPlaysTheSameGamesAndAGameDoesNotDependOnTheOnesBefore) {
    // The result is checked before its games are indexed, so a failed run stops the test here and
    // prints its summary.
    const cardsim::RunSummary run = cardsim::Run(Short(3));
    ASSERT_TRUE(run.ok()) << run.ToJson().dump();
    ASSERT_EQ(run.games.size(), 3u);
    const cardsim::RunSummary again = cardsim::Run(Short(3));
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        ExpectSame(run.games[k], again.games[k]);
    }
    // Game 2 alone in a fresh app plays as it did after games 0 and 1 in the same app.
    const cardsim::RunSummary alone = cardsim::Run(Short(1, 2));
    ASSERT_TRUE(alone.ok());
    // Both sides were seeded with GameSeed(5, 2): the long run through pass 2, the short one
    // through firstGame 2 and pass 0. A difference would mean that state leaked from the earlier
    // games.
    ExpectSame(run.games[2], alone.games[0]);
    EXPECT_NE(run.games[0].frames, run.games[1].frames) << "different games were dealt";
}

TEST(Cardsim, EveryTableTypeFinishesItsGamesAndTheSummaryAddsThemUp) {
    for (const char* type : {"normal", "joker", "nares"}) {
        SCOPED_TRACE(type);
        Options o = Short(4);
        o.type = type;
        // Joker tables are paired with classic scoring and the others with modern, so the loop
        // passes through both score types.
        o.score = std::string(type) == "joker" ? "classic" : "modern";
        const cardsim::RunSummary run = cardsim::Run(o);
        EXPECT_TRUE(run.ok()) << run.ToJson().dump();
        EXPECT_EQ(run.finished, 4);
        // Run counts a win just for winner 0 or 1, so a sum of 4 also shows that each finished
        // game named a valid team.
        EXPECT_EQ(run.wins[0] + run.wins[1], 4);
        // Each round must end as exactly one contract, made or failed.
        EXPECT_EQ(run.contractsMade + run.contractsFailed, run.rounds);
        // At end-score index 0 the driver gives 400 for the joker and classic pair and 365 for the
        // other two.
        EXPECT_EQ(run.endScore, std::string(type) == "joker" ? 400 : 365);
        int rounds = 0;
        for (const auto& g : run.games) rounds += g.rounds;
        EXPECT_EQ(rounds, run.rounds);

        const auto j = run.ToJson();
        for (const char* key : {"games", "rounds", "wins", "contracts", "errors", "wall_seconds", "games_per_second"})
            EXPECT_TRUE(j.contains(key)) << key;
        EXPECT_EQ(j["games"], 4);
        EXPECT_EQ(j["errors"], 0);
        EXPECT_EQ(j["contracts"]["made"], run.contractsMade);
    }
}

TEST(Cardsim, AGameThatCannotFinishInTimeOrAnUnknownGameFailsTheRun) {
    Options o = Short(1);
    // Five seconds of table time are too few for a game, so the stepping loop ends at its
    // deadline. The game is still added to the list, and ok() fails because 0 finished differs
    // from 1 played.
    o.maxGameSeconds = 5;
    const cardsim::RunSummary stalled = cardsim::Run(o);
    EXPECT_FALSE(stalled.ok());
    EXPECT_EQ(stalled.finished, 0);
    EXPECT_FALSE(stalled.games.at(0).finished);

    o = Short(1);
    o.game = "poker";
    // Here Run returns before it makes an app. The games list stays empty, so only the error text
    // makes ok() false, and that text must name the unknown game.
    const cardsim::RunSummary unknown = cardsim::Run(o);
    EXPECT_FALSE(unknown.ok());
    EXPECT_NE(unknown.error.find("poker"), std::string::npos);
}

}  // namespace
