// The hand-log viewer reads the dumps of a real single-player Hokm table: bots on every seat, the
// record dumped at the end of every trick, and each dump laid out as the table played it.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/animation/CardAnimator.h"
#include "core/constants/Keys.h"
#include "core/constants/Log.h"
#include "core/data/AbstractDataManager.h"
#include "core/seats/CardPlayer.h"
#include "testing/summary_view_rig.h"
#include "modes/hokm/HokmGame.h"
#include "modes/hokm/HokmDataManager.h"
#include "modes/hokm/scenes/SinglePlayerHokmScene.h"
#include "platform/engine/Cluster.h"
#include "platform/engine/Engine.h"

namespace {

using summaryview::Capture;
using summaryview::Cards;

struct PlayedGame {
    std::vector<Capture> captures;
    std::vector<int> hakems;  // the hakem of each captured hand
    bool finished = false;
};

// Plays one whole game and dumps the server record after every fourth card of a hand.
PlayedGame PlayAndDump(std::uint64_t seed, bool nares) {
    PlayedGame run;
    engine::AppOptions options;
    options.name = "hokm-summary";
    options.seed = seed;
    options.echoLog = false;
    engine::App app(options);
    engine::App::Scope scope(app);
    ::Log::level() = LogLevel::Warning;
    app.prefs().SetInt(Keys::EndScore, 1);
    if (nares) app.prefs().SetInt(Keys::IsNares, 1);
    app.RegisterScene("Lobby", [](engine::App&) { engine::GameObject::Create("Left"); });

    Hokm::Game* game = Hokm::BuildSinglePlayerScene(app);
    if (game->Animator) game->Animator->Enabled = false;
    engine::Ref<Hokm::Game> table(game);
    auto* dm = dynamic_cast<HokmDataManager*>(game->DataManager.get());
    if (!dm) {
        ADD_FAILURE() << "the Hokm table has no Hokm data manager";
        return run;
    }

    Capture hand;  // the hand in progress
    game->PostCardEvent.Add(
        [&, dm](std::uint8_t card) {
            const Cards& pool = dm->DrawPoolOfCards(true);
            const int seat = dm->GetCurrentTurnPlayer(true);
            if (pool.size() == 1) {  // a hand's first card: the hands are as dealt, less this card
                hand = Capture{};
                for (int s = 0; s < 4; ++s) hand.dealt[std::size_t(s)] = *dm->PlayerCards(s, true);
                hand.dealt[std::size_t(seat)].push_back(card);
            }
            hand.plays.push_back({card, seat});
            if (pool.size() != hand.plays.size()) {
                ADD_FAILURE() << "pool of " << pool.size() << " after " << hand.plays.size() << " cards";
                return;
            }
            if (hand.plays.size() % 4 != 0) return;
            hand.dump = dm->HokmData->LogValues(true);
            for (int s = 0; s < 4; ++s) hand.hands[std::size_t(s)] = *dm->PlayerCards(s, true);
            hand.trump = dm->GetCurrentTrump(true);
            hand.mode = dm->GetGameMode(true);
            run.captures.push_back(hand);
            if (hand.plays.size() == 4) run.hakems.push_back(dm->GetCurrentLeader(true));
        },
        game);

    engine::Cluster cluster({&app});
    cluster.fastForward = true;
    cluster.Step();  // the table's set-up; then the bot takes the local seat too
    game->LocalPlayer()->IsBot = true;
    // With the no-trump modes offered, the hakem's choice cycles through them (and Normal, left to
    // the bot), made as the mode buttons would before the bot's answer.
    const std::vector<void (AbstractGame::*)()> choices = {
        &AbstractGame::OnNaresModeSelected, &AbstractGame::OnAceNaresModeSelected, &AbstractGame::OnSarasModeSelected};
    std::size_t chosen = 0;
    GameState last = GameState::Idle;
    while (app.time().time < 6 * 3600) {
        cluster.Step();
        if (app.activeScene() == "Lobby" || !table) break;
        if (table->IsGameFinished) run.finished = true;
        const GameState now = table->gameState;
        if (nares && now == GameState::SelectHokm && last != now) {
            if (chosen % 4 < choices.size()) (table.get()->*choices[chosen % 4])();
            ++chosen;
        }
        last = now;
    }
    EXPECT_EQ(app.log().ErrorCount(), 0u) << "the table itself logged errors";
    return run;
}

// Whole games, with and without the no-trump modes: every trick-end dump of every hand is laid out
// with each card under the seat that played it, so the viewer's trick winners are the table's.
TEST(HokmSummaryView, LaysOutEveryTrickOfRealHands) {
    struct Case {
        std::uint64_t seed;
        bool nares;
    };
    const std::vector<Case> cases = {{11, false}, {12, false}, {13, true}, {14, true}};
    bool otherHakem = false, noTrumpMode = false;
    for (const Case& c : cases) {
        SCOPED_TRACE("seed " + std::to_string(c.seed));
        const PlayedGame run = PlayAndDump(c.seed, c.nares);
        EXPECT_TRUE(run.finished);
        ASSERT_FALSE(run.captures.empty());
        for (int h : run.hakems) otherHakem = otherHakem || h != 0;
        summaryview::ViewerRig rig;
        for (std::size_t i = 0; i < run.captures.size(); ++i) {
            const Capture& capture = run.captures[i];
            SCOPED_TRACE("dump " + std::to_string(i) + " after " + std::to_string(capture.plays.size()) + " cards");
            noTrumpMode = noTrumpMode || capture.mode != GameMode::Normal;
            rig.Check(capture, false);
            if (::testing::Test::HasFailure()) return;  // one broken layout says enough
        }
    }
    // The games reached the cases that matter: a hakem other than seat 0, a no-trump mode.
    EXPECT_TRUE(otherHakem);
    EXPECT_TRUE(noTrumpMode);
}

}  // namespace
