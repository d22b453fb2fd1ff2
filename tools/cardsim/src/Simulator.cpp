/*
 * Plays the requested number of games one after another in a single app and adds their results
 * into one summary that can be turned into JSON. Each pass writes the options, loads the scene,
 * steps once so the load takes effect, reseeds the random source and then steps until the driver
 * reports the end or the table time runs out. The app, its log and its clock carry on from game to
 * game, so per-game counts are differences between readings taken before and after. An online run
 * is handed over whole before any of this is set up.
 */
#include "tools/cardsim/src/Simulator.h"

#include <chrono>

#include "core/util/Utils.h"
#include "tools/cardsim/src/OnlineSimulator.h"
#include "platform/engine/App.h"
#include "platform/engine/Cluster.h"
#include "platform/engine/Log.h"

namespace cardsim {

namespace {

constexpr std::size_t kErrorsKept = 5;
constexpr float kFrame = 1.0f / 60;

}  // namespace

// Games 0 and 1 of one seed start from sums that differ by just one; the shifts and
// multiplications spread that small difference over the whole word. The arithmetic is unsigned, so
// overflow wraps and is well defined.
std::uint64_t GameSeed(std::uint64_t seed, int game) {
    // splitmix64 of the pair, so neighbouring seeds and games draw unrelated decks.
    std::uint64_t z = seed * 0x9E3779B97F4A7C15ull + static_cast<std::uint64_t>(game) + 1;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

nlohmann::ordered_json RunSummary::ToJson() const {
    nlohmann::ordered_json j;
    j["game"] = options.game;
    j["type"] = options.type;
    j["score"] = options.score;
    j["end_score"] = endScore;
    j["seed"] = options.seed;
    j["games"] = games.size();
    j["finished"] = finished;
    j["rounds"] = rounds;
    j["wins"] = {{"team02", wins[0]}, {"team13", wins[1]}};
    j["contracts"] = {{"made", contractsMade}, {"failed", contractsFailed}, {"shelem", shelemContracts}};
    j["errors"] = errors;
    if (!firstErrors.empty()) j["first_errors"] = firstErrors;
    j["frames"] = frames;
    j["wall_seconds"] = wallSeconds;
    j["games_per_second"] = wallSeconds > 0 ? static_cast<double>(games.size()) / wallSeconds : 0.0;
    if (options.online) {
        j["online"] = true;
        j["mismatches"] = mismatches;
        j["snapshots"] = snapshots;
    }
    if (!error.empty()) j["error"] = error;
    return j;
}

RunSummary Run(const Options& options) {
    if (options.online) return RunOnline(options);
    RunSummary summary;
    summary.options = options;
    auto driver = MakeDriver(options.game);
    if (!driver) {
        summary.error = "unknown game " + options.game;
        return summary;
    }
    // A non-empty answer is the reason for refusal. It goes into error, which alone makes ok()
    // false, since with no games played the other two conditions hold.
    if (std::string why = driver->Check(options); !why.empty()) {
        summary.error = why;
        return summary;
    }
    summary.endScore = driver->EndScore(options);

    engine::AppOptions appOptions;
    appOptions.name = "cardsim";
    appOptions.seed = options.seed;
    appOptions.echoLog = false;
    engine::App app(appOptions);
    engine::App::Scope scope(app);
    app.log().echo = options.verbose;
    app.log().echoLevel = engine::LogType::Log;
    // Only --verbose shows the table's plain lines; otherwise they are not even built.
    if (!options.verbose) app.log().level = engine::LogType::Warning;
    // The cap limits just the stored texts; the error total comes from the log's own counter.
    app.log().messageReceived.Add(
        [&summary](const std::string& message, const std::string&, engine::LogType type) {
            if (type == engine::LogType::Error || type == engine::LogType::Exception || type == engine::LogType::Assert)
                if (summary.firstErrors.size() < kErrorsKept) summary.firstErrors.push_back(message);
        });
    Utils::AppVersion() = driver->AppVersion();
    driver->Register(app);

    engine::Cluster cluster({&app}, kFrame);
    cluster.fastForward = true;
    cluster.maxJump = 60;

    const auto start = std::chrono::steady_clock::now();
    for (int k = 0; k < options.games; ++k) {
        const std::uint64_t errorsBefore = app.log().ErrorCount();
        const std::uint64_t framesBefore = app.time().frameCount;

        driver->WriteOptions(app, options);
        app.LoadScene(driver->SceneName());
        cluster.Step();  // the load happens at the end of this frame
        // Seeding comes after the load step, so draws made while loading cannot shift the game's
        // own. With firstGame 2, pass 0 gets the seed that pass 2 gets with firstGame 0.
        app.random().Seed(GameSeed(options.seed, options.firstGame + k));
        const bool begun = driver->BeginGame(app);

        const double deadline = app.time().unscaledTime + options.maxGameSeconds;
        while (begun && !driver->GameOver() && app.time().unscaledTime < deadline) cluster.Step();

        GameResult r = driver->Result();
        // Added, not assigned, so errors the driver reported itself are kept.
        r.errors += app.log().ErrorCount() - errorsBefore;
        r.frames = app.time().frameCount - framesBefore;
        summary.games.push_back(r);
        if (r.finished) {
            ++summary.finished;
            // The test guards the array index; a finished game with another winner value counts as
            // finished but as nobody's win.
            if (r.winner == 0 || r.winner == 1) ++summary.wins[r.winner];
        }
        summary.rounds += r.rounds;
        summary.contractsMade += r.contractsMade;
        summary.contractsFailed += r.contractsFailed;
        summary.shelemContracts += r.shelemContracts;
        summary.errors += r.errors;
        summary.frames += r.frames;
    }
    summary.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return summary;
}

}  // namespace cardsim
