// The captions and backdrops of the real single-player Shelem table follow what the table writes:
// a bid's backdrop shows behind a bid label with text, the second score line only when it differs
// from the first, the bid caption while a highest bid is shown and the trump caption while a trump
// sign is.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/constants/Keys.h"
#include "core/constants/Log.h"
#include "core/services/SinglePlayerOptions.h"
#include "modes/shelem/Bidding.h"
#include "modes/shelem/RuleBasedReader.h"
#include "modes/shelem/ShelemDataManager.h"
#include "modes/shelem/ShelemGame.h"
#include "modes/shelem/scenes/SinglePlayerShelemScene.h"
#include "platform/engine/Cluster.h"
#include "platform/engine/Engine.h"
#include "platform/ui/UI.h"

namespace {

// Loads the real single-player scene for each test and leaves its pieces in parts. The members are
// built in this order and destroyed in reverse, so the app exists before the scope and cluster
// that refer to it and outlives both.
class ShelemTableLabels : public ::testing::Test {
protected:
    engine::App app{{.name = "shelem-labels", .seed = 5, .echoLog = false}};
    engine::App::Scope scope{app};
    engine::Cluster cluster{{&app}};
    Shelem::SinglePlayerSceneParts* parts = nullptr;

    // Fixes the game type and clears the PrePlay key before the scene loads, so that stored
    // preferences do not decide which table the tests get.
    void SetUp() override {
        ::Log::level() = LogLevel::Warning;
        SinglePlayerOptions::OnGameModeChange(0);
        app.prefs().DeleteKey(Keys::PrePlay);
        Shelem::RegisterSinglePlayerScene(app);
        cluster.fastForward = true;
        app.LoadScene(Shelem::SinglePlayerSceneName);
        // LoadScene takes effect during a frame, so the step has to come before Find, which would
        // otherwise have no scene to look in.
        cluster.Step();
        parts = Shelem::SinglePlayerSceneParts::Find();
        ASSERT_TRUE(parts && parts->game && parts->bidding && parts->data);
    }
    // Any object of the scene by name, shown or not.
    engine::GameObject* Object(const std::string& name) const {
        // Searches depth first and returns the first object with that name, or null. It walks the
        // object tree itself and ignores the active flag, because the tests also need objects that
        // are hidden at that moment.
        std::function<engine::GameObject*(engine::GameObject&)> find = [&](engine::GameObject& g) -> engine::GameObject* {
            if (g.name == name) return &g;
            for (auto& ch : g.children())
                if (auto* f = find(*ch)) return f;
            return nullptr;
        };
        for (auto& r : app.roots())
            if (auto* f = find(*r)) return f;
        return nullptr;
    }
    template <class T>
    T* Widget(const std::string& name) const {
        engine::GameObject* go = Object(name);
        return go ? go->GetComponent<T>() : nullptr;
    }
    // Advances the app by a single frame of 1/60 second, so that captions and backdrops can react
    // to what a test has just written before it looks at them.
    void Frame() { app.tick(1.0f / 60); }
};

TEST_F(ShelemTableLabels, BidBackdropsAndTheSecondScoreLineFollowTheirLabels) {
    Shelem::Game* game = parts->game.get();
    struct Case {
        const char* name;
        std::function<void()> write;
        const char* widget;
        bool shown;
    };
    // The cases run in order on one table and build on each other: the bid of 120 under seat 1 is
    // what the third case clears, and the equal scores must hide the line that 120 against 100 has
    // just shown. Reordering them would weaken the checks for false.
    const Case cases[] = {
        {"a bid under seat 1", [&] { parts->bidding->ShowBidValue(1, 120); }, "BidShadow1", true},
        {"seat 2 has not bid", [] {}, "BidShadow2", false},
        {"seat 1's bid cleared", [&] { parts->bidding->ShowBidValue(1, BidValues::NoBid); }, "BidShadow1", false},
        {"a pass under seat 3", [&] { parts->bidding->ShowBidValue(3, BidValues::Pass); }, "BidShadow3", true},
        {"the stepper writes the local bid", [&] { parts->bidding->Higher(); }, "BidShadow0", true},
        {"scores that differ", [&] { game->ShowScore(0, true, 120, 100); }, "ScoreEffectValue0", true},
        {"scores that agree", [&] { game->ShowScore(0, true, 120, 120); }, "ScoreEffectValue0", false},
        {"the other side's differ", [&] { game->ShowScore(1, false, -80, 0); }, "ScoreEffectValue1", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.write();
        Frame();
        auto* w = Object(c.widget);
        ASSERT_TRUE(w);
        // A backdrop is an image and a score line is a text, so the flag is read from whichever
        // component the object has. The object itself may stay active while its component is
        // disabled.
        bool enabled = false;
        if (auto* img = w->GetComponent<ui::Image>()) enabled = img->enabled();
        else enabled = w->GetComponent<ui::Text>()->enabled();
        EXPECT_EQ(enabled, c.shown);
    }
}

TEST_F(ShelemTableLabels, TheContractCaptionsShowWithTheHighestBidAndTheTrump) {
    Shelem::Game* game = parts->game.get();
    engine::GameObject* bidCaption = Object("BidCaption");
    engine::GameObject* trumpCaption = Object("TrumpCaption");
    ASSERT_TRUE(bidCaption && trumpCaption);
    EXPECT_FALSE(bidCaption->activeSelf());
    EXPECT_FALSE(trumpCaption->activeSelf());

    // The bots bid until the contract is placed; the caption shows with the highest bid.
    for (int i = 0; i < 20000 && static_cast<int>(game->gameState) <= static_cast<int>(GameState::AddWidowCards); ++i) {
        // The local seat waits for a person, so the test asks the rule-based reader to bid for it
        // once the controls are up. Without this the bidding would stall until the 20000 steps ran
        // out.
        if (game->gameState == GameState::TurnSelectingBid && game->IsLocalPlayer() && parts->bidding->ControlsShown())
            parts->reader->RequestBet();
        cluster.Step();
    }
    // The loop also ends when its steps run out, so this tells a placed contract from a stalled
    // table. Both comparisons rely on the order of the GameState values.
    ASSERT_GT(static_cast<int>(game->gameState), static_cast<int>(GameState::AddWidowCards));
    EXPECT_FALSE(game->HighestBid->text.empty());
    EXPECT_TRUE(bidCaption->activeSelf());

    // Having no suit in the middle makes the caption disappear and come back, so both changes are
    // seen, not just the first appearance.
    for (Suits s : {Suits::Hearts, Suits::NoSuits, Suits::Spades}) {
        SCOPED_TRACE(static_cast<int>(s));
        parts->data->SetGameMode(GameMode::Normal);
        parts->data->SetCurrentTrump(s);
        game->ShowCurrentTrump();
        Frame();
        EXPECT_EQ(trumpCaption->activeSelf(), s != Suits::NoSuits);
    }
    parts->data->SetGameMode(GameMode::Saras);
    game->ShowCurrentTrump();
    Frame();
    EXPECT_TRUE(trumpCaption->activeSelf()) << "a no-trump mode has a sign too";

    // Clearing the table empties the highest bid, and the caption must go with it on the next
    // frame.
    game->ClearTable();
    Frame();
    EXPECT_TRUE(game->HighestBid->text.empty());
    EXPECT_FALSE(bidCaption->activeSelf());
}

}  // namespace
