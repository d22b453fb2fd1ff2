#include <gtest/gtest.h>

#include "app/AppScenes.h"
#include "app/GameChooser.h"
#include "core/constants/Keys.h"
#include "core/util/Utils.h"
#include "core/seats/CardPlayer.h"
#include "modes/hokm/HokmGame.h"
#include "platform/engine/Engine.h"

namespace {

// A game chosen on the start screen plays to its end and leaves the table for the game choice.
TEST(AppFlow, ChosenHokmTablePlaysToTheEndAndReturnsToTheChoice) {
    engine::App a{{.name = "flow", .echoLog = false}};
    engine::App::Scope scope(a);
    app::RegisterScenes(a);
    a.prefs().SetInt(Keys::EndScore, 0);  // the shortest game
    engine::Cluster cluster({&a});
    cluster.fastForward = true;
    a.LoadScene(app::GameChooser::SceneName);
    cluster.Step();
    auto* chooser = engine::GameObject::FindObjectOfType<app::GameChooser>();
    ASSERT_NE(chooser, nullptr);
    chooser->Choose("SinglePlayerHokm");
    cluster.Step();
    ASSERT_EQ(a.activeScene(), "SinglePlayerHokm");
    EXPECT_EQ(Utils::AppVersion().rfind("Hokm", 0), 0u) << "the chosen game is the running one";
    EXPECT_FALSE(Utils::IsItShelem());

    cluster.Step();
    auto* game = engine::GameObject::FindObjectOfType<Hokm::Game>();
    ASSERT_NE(game, nullptr);
    game->LocalPlayer()->IsBot = true;
    ASSERT_TRUE(cluster.RunUntil([&] { return a.activeScene() == "Lobby"; }, 200000));
    cluster.Step();
    EXPECT_NE(engine::GameObject::FindObjectOfType<app::GameChooser>(), nullptr);
    EXPECT_EQ(a.log().ErrorCount(), 0u);
}

}  // namespace
