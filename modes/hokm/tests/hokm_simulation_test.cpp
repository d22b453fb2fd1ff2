#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/animation/CardAnimator.h"
#include "core/constants/Keys.h"
#include "core/constants/Log.h"
#include "core/data/AbstractDataManager.h"
#include "core/seats/CardPlayer.h"
#include "core/services/PlayFabOperation.h"
#include "modes/hokm/HokmGame.h"
#include "modes/hokm/scenes/SinglePlayerHokmScene.h"
#include "platform/engine/App.h"
#include "platform/engine/Cluster.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"

// Headless whole games of single-player Hokm with the bot on every seat: the real scene in an app
// of its own, card moves instant, idle waits skipped.
namespace {

using Hokm::Game;
using Hokm::BuildSinglePlayerScene;

struct Options {
    std::uint64_t seed = 1;
    int endScoreIndex = 2;  // into the Hokm end scores 3, 5, 7, 10
    bool nares = false;
    std::optional<std::string> cardDistribution;  // title data as the gateway would hand it
    double maxGameSeconds = 6 * 3600;
};

struct Result {
    bool finished = false;  // the game ended and the table was left
    int errors = 0;
    std::vector<std::string> errorLines;  // the first few
    int hands = 0;
    int ourPoints = 0, theirPoints = 0;   // seats 0+2 and 1+3
};

constexpr std::size_t kKeptErrorLines = 5;
constexpr const char* kLeftScene = "Lobby";

// A gateway that only hands over title data; everything else it is asked does nothing.
struct TitleDataGateway : PlayFabOperation {
    bool VipStatus() const override { return false; }
    int GetLevel() const override { return 1; }
    void GetLeaderboardAroundMe() override {}
    void RefreshNextReset() override {}
    void AddNewTrophy(int, bool) override {}
    void AddNewXP(int, bool) override {}
    void ReleaseRewards() override {}
    void ResetTrophyAndXP() override {}
    void AddNewOpponent(const std::string&) override {}
    int GetTrophyFarm(const std::string&) const override { return 0; }
    void AddCoin(int) override {}
    bool BeefWithThisPlayerById(const std::string&) const override { return false; }
    void DownloadProfilePicture(const std::string&, ui::Image*) override {}
};

Result PlayGame(const Options& options) {
    Result result;
    engine::AppOptions appOptions;
    appOptions.name = "hokm-sim";
    appOptions.seed = options.seed;
    appOptions.echoLog = false;
    engine::App app(appOptions);
    engine::App::Scope scope(app);
    ::Log::level() = LogLevel::Warning;

    app.log().messageReceived.Add([&result](const std::string& text, const std::string&, engine::LogType type) {
        if (type != engine::LogType::Error && type != engine::LogType::Exception) return;
        ++result.errors;
        if (result.errorLines.size() < kKeptErrorLines) result.errorLines.push_back(text);
    });

    std::unique_ptr<TitleDataGateway> gateway;
    if (options.cardDistribution) {
        gateway = std::make_unique<TitleDataGateway>();
        gateway->ContentData = PlayFabOperation::TitleData{{"CardDistribution", *options.cardDistribution}};
        PlayFabOperation::instance() = gateway.get();
    }
    app.prefs().SetInt(Keys::EndScore, options.endScoreIndex);
    if (options.nares) app.prefs().SetInt(Keys::IsNares, 1);
    app.RegisterScene(kLeftScene, [](engine::App&) { engine::GameObject::Create("Left"); });

    Game* game = BuildSinglePlayerScene(app);
    if (game->Animator) game->Animator->Enabled = false;
    engine::Ref<Game> table(game);

    engine::Cluster cluster({&app});
    cluster.fastForward = true;
    cluster.Step();  // the table's set-up; then the bot takes the local seat too
    game->LocalPlayer()->IsBot = true;
    GameState last = GameState::Idle;
    while (app.time().time < options.maxGameSeconds) {
        cluster.Step();
        if (app.activeScene() == kLeftScene) break;
        Game* g = table.get();
        if (!g) break;
        if (g->gameState != last) {
            last = g->gameState;
            if (last == GameState::SelectHokm) ++result.hands;
        }
        if (g->DataManager && g->DataManager->Data) {
            result.ourPoints = g->DataManager->GetTotalScore(0, true);
            result.theirPoints = g->DataManager->GetTotalScore(1, true);
        }
        if (g->IsGameFinished) result.finished = true;
    }
    result.finished = result.finished && app.activeScene() == kLeftScene;
    // The gateway goes before the app does: it must stop being the instance.
    PlayFabOperation::instance() = nullptr;
    return result;
}

// Whole games with the bots on every seat, with the built-in and with title-data weights: each
// ends at its end score without an error line, and the table is left.
TEST(HokmSimulation, GamesFinishWithoutErrors) {
    struct Case {
        std::uint64_t seed;
        int endScoreIndex;
        const char* distribution;  // null: the built-in weights
        bool nares;
    };
    const std::vector<Case> cases = {
        {1, 2, nullptr, false}, {2, 3, nullptr, false}, {3, 0, nullptr, true},  {4, 1, "1,0.5,0.25,0.1", false},
        {5, 2, "0,0", false},   {6, 2, "-1,2", false},  {7, 2, "1,1,", false}, {8, 2, "2", false},
    };
    const int ends[] = {3, 5, 7, 10};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seed);
        Options o;
        o.seed = c.seed;
        o.endScoreIndex = c.endScoreIndex;
        o.nares = c.nares;
        if (c.distribution) o.cardDistribution = c.distribution;
        const Result r = PlayGame(o);
        EXPECT_TRUE(r.finished);
        const bool parseError = c.distribution && std::string(c.distribution) == "1,1,";
        EXPECT_EQ(r.errors, parseError ? 1 : 0);
        for (const auto& line : r.errorLines)
            if (!parseError) ADD_FAILURE() << line;
        EXPECT_GE(std::max(r.ourPoints, r.theirPoints), ends[c.endScoreIndex]);
        EXPECT_NE(r.ourPoints, r.theirPoints);
        EXPECT_GE(r.hands, (ends[c.endScoreIndex] + 2) / 3);
    }
}

}  // namespace
