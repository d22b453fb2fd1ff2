#include <gtest/gtest.h>

#include "app/AppScenes.h"
#include "app/AppServices.h"
#include "core/constants/Keys.h"
#include "core/seats/CardPlayer.h"
#include "core/util/Utils.h"
#include "lobby/LobbyMainPanel.h"
#include "modes/hokm/HokmGame.h"
#include "platform/engine/Engine.h"
#include "platform/net/Net.h"
#include "platform/ui/UI.h"

namespace {

// The shown object of that name in the current app.
engine::GameObject* Shown(engine::App& a, const std::string& name) {
    engine::GameObject* found = nullptr;
    for (auto& root : a.roots())
        root->Walk([&](engine::GameObject& go) {
            if (!found && go.name == name && go.activeInHierarchy()) found = &go;
        });
    return found;
}

bool Press(engine::App& a, const std::string& name) {
    engine::GameObject* go = Shown(a, name);
    auto* b = go ? go->GetComponent<ui::Button>() : nullptr;
    return b && b->Click();
}

// The app from its start screen: a guest signs in on the app's own services, chooses Hokm, reaches
// the lobby, plays the lobby's single-player table to its end and is back in the lobby.
TEST(AppFlow, StartScreenToLobbyToASinglePlayerTableAndBack) {
    engine::App a{{.name = "flow", .echoLog = false}};
    engine::App::Scope scope(a);
    app::AppServices services(a, "");
    app::RegisterScenes(a);
    a.prefs().SetInt(Keys::Language, 1);
    a.prefs().SetInt(Keys::EndScore, 0);  // the shortest game
    engine::Cluster cluster({&a});
    cluster.fastForward = true;
    a.LoadScene(a.buildScenes().front());
    ASSERT_TRUE(cluster.RunUntil([&] { return Shown(a, "GameChoice") != nullptr; }, 2000));
    ASSERT_TRUE(Press(a, "HokmButton"));
    ASSERT_TRUE(cluster.RunUntil([&] { return a.activeScene() == "Lobby" && net::Client::For(a).InLobby(); }, 2000));
    EXPECT_EQ(Utils::AppVersion().rfind("Hokm", 0), 0u) << "the chosen game is the running one";
    EXPECT_FALSE(Utils::IsItShelem());
    ASSERT_TRUE(cluster.RunUntil([&] { return Shown(a, "SoloRoomButton") != nullptr; }, 600));
    // A new guest claims the welcome bonus; the table's fee comes out of it.
    ASSERT_TRUE(cluster.RunUntil([&] { return Shown(a, "WelcomeReward") != nullptr; }, 600));
    ASSERT_TRUE(Press(a, "Claim"));
    ASSERT_TRUE(cluster.RunUntil([&] { return Shown(a, "WelcomeReward") == nullptr; }, 600));

    ASSERT_TRUE(Press(a, "SoloRoomButton"));
    ASSERT_TRUE(Press(a, "SoloPlayButton"));
    ASSERT_TRUE(cluster.RunUntil([&] { return a.activeScene() == "SinglePlayerHokm"; }, 2000));
    // The single-player panel starts each lobby visit from the default end score: the shortest
    // game is asked for again.
    a.prefs().SetInt(Keys::EndScore, 0);
    cluster.Step();
    auto* game = engine::GameObject::FindObjectOfType<Hokm::Game>();
    ASSERT_NE(game, nullptr);
    game->LocalPlayer()->IsBot = true;
    ASSERT_TRUE(cluster.RunUntil([&] { return a.activeScene() == "Lobby"; }, 200000));
    ASSERT_TRUE(cluster.RunUntil([&] { return net::Client::For(a).InLobby(); }, 2000));
    EXPECT_NE(LobbyMainPanel::Instance(), nullptr);
    EXPECT_EQ(a.log().ErrorCount(), 0u);
}

}  // namespace
