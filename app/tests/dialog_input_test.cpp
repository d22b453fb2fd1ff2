#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/AppScenes.h"
#include "app/AppServices.h"
#include "lobby/LobbyMainPanel.h"
#include "core/cards/Card.h"
#include "core/constants/Keys.h"
#include "core/seats/CardPlayer.h"
#include "modes/hokm/scenes/MultiPlayerHokmScene.h"
#include "modes/shelem/Bidding.h"
#include "modes/shelem/ShelemGame.h"
#include "modes/shelem/scenes/MultiPlayerShelemScene.h"
#include "modes/shelem/scenes/SinglePlayerShelemScene.h"
#include "platform/engine/Engine.h"
#include "platform/render/OffscreenCanvas.h"
#include "platform/render/input/InputDispatcher.h"
#include "platform/ui/UI.h"

namespace {

constexpr float kFrame = 1.0f / 60;

// An app with the window's scenes whose widgets are pressed where the window draws them.
class Player {
public:
    Player() : app{{.name = "player", .echoLog = false}}, scope(app), canvas(1280, 720) {
        app.device().screenWidth = 1280;
        app.device().screenHeight = 720;
        app::RegisterScenes(app);
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) app.tick(kFrame);
    }

    // A press and release on the first point of the object that nothing above it covers.
    bool Press(engine::GameObject* go) {
        canvas.Draw(app);
        const render::DrawItem* item = canvas.layout()->ItemOf(go);
        if (!item) return false;
        for (float u = 0.5f; u > 0.02f; u -= 0.05f)
            for (float side : {1.0f, -1.0f}) {
                const engine::Vec2 p = item->quad.At(0.5f + side * (0.5f - u), 0.5f);
                const render::DrawItem* top = canvas.layout()->HitTest(p);
                if (!top || !Within(top->object, go)) continue;
                input.Click(app, *canvas.layout(), p);
                return true;
            }
        return false;
    }

    engine::App app;
    engine::App::Scope scope;
    app::AppServices services{app, ""};
    render::OffscreenCanvas canvas;
    render::InputDispatcher input;

private:
    static bool Within(engine::GameObject* hit, engine::GameObject* go) {
        for (auto* o = hit; o; o = o->parent())
            if (o == go) return true;
        return false;
    }
};

// Every modal window of every scene closes and answers when its buttons are pressed as drawn.
class DialogPressTest : public ::testing::TestWithParam<std::string> {};

TEST_P(DialogPressTest, EachWindowsButtonsAnswerAPress) {
    Player p;
    p.app.LoadScene(GetParam());
    p.Frames(30);
    // Timed notices (an online table without a room tells so) pass by themselves.
    for (auto* notice : engine::GameObject::FindObjectsOfType<ui::NotificationDialog>()) notice->CloseWindow();
    auto windows = engine::GameObject::FindObjectsOfType<ui::ModalWindow>(true);
    if (GetParam().find("Player") != std::string::npos) {
        ASSERT_FALSE(windows.empty()) << "a table has its score window";
    }
    for (ui::ModalWindow* w : windows) {
        const std::string name = w->gameObject()->name;
        struct Side {
            const char* what;
            engine::Ref<ui::Button> button;
            engine::Event<>* raised;
        };
        for (const Side& side : {Side{"confirm", w->confirmButton, &w->onConfirm}, Side{"cancel", w->cancelButton, &w->onCancel}}) {
            if (!side.button) continue;
            int answers = 0;
            const auto hook = side.raised->Add([&] { ++answers; });
            w->OpenWindow();
            p.Frames(1);
            ASSERT_TRUE(p.Press(side.button->gameObject())) << name << ": its " << side.what << " button is not drawn";
            p.Frames(1);
            EXPECT_EQ(answers, 1) << name << ": " << side.what;
            EXPECT_FALSE(w->isOn()) << name << " stays open after " << side.what;
            EXPECT_FALSE(w->gameObject()->activeSelf()) << name << " stays drawn after " << side.what;
            side.raised->Remove(hook);
            if (p.app.activeScene() != GetParam()) return;  // the answer left the scene
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Scenes, DialogPressTest,
                         ::testing::Values("StartScene", "Lobby", "SinglePlayerShelem", "SinglePlayerHokm",
                                           "MultiPlayerShelem", "MultiPlayerHokm"),
                         [](const auto& info) { return std::string(info.param); });

// Plays a single-player Shelem round by mouse until its result window opens: the player passes
// each bid and plays an allowed card when asked. False when the round does not end.
bool PlayRoundByMouse(Player& p, Shelem::SinglePlayerSceneParts& parts) {
    Shelem::Game* game = parts.game.get();
    int handCard = 0;
    for (int frame = 0; frame < 60 * 60 * 20; ++frame) {
        p.Frames(1);
        if (frame % 6) continue;
        if (p.app.activeScene() != "SinglePlayerShelem") return false;
        if (game->ScoreWindow && game->ScoreWindow->isOn()) return true;
        if (parts.bidding->MyBidTools && parts.bidding->MyBidTools->activeInHierarchy()) {
            p.Press(parts.passBidButton->gameObject());
        } else if (game->gameState == GameState::TurnSelectingCard && game->IsLocalPlayer() && game->CanDoAction) {
            std::vector<Card*> allowed;
            for (auto* go : engine::GameObject::FindGameObjectsWithTag("NotPlayed"))
                if (Card* c = go->GetComponent<Card>();
                    c && c->Owner == game->LocalPlayer() && game->IsItEligableToPlay(c, true))
                    allowed.push_back(c);
            if (!allowed.empty()) p.Press(allowed[handCard++ % allowed.size()]->gameObject());
        }
    }
    return false;
}

// The OK of a round's result closes the window and the next round's bidding follows.
TEST(ShelemByMouse, TheRoundsResultIsConfirmedAndTheNextBiddingFollows) {
    Player p;
    p.app.LoadScene("SinglePlayerShelem");
    p.Frames(2);
    auto* parts = Shelem::SinglePlayerSceneParts::Find();
    ASSERT_NE(parts, nullptr);
    Shelem::Game* game = parts->game.get();
    ASSERT_TRUE(PlayRoundByMouse(p, *parts)) << "the round never ended";
    ASSERT_TRUE(p.Press(parts->okButton->gameObject()));
    p.Frames(1);
    EXPECT_FALSE(game->ScoreWindow->isOn());
    EXPECT_FALSE(game->ScoreWindow->gameObject()->activeSelf());
    bool bidding = false;
    for (int frame = 0; frame < 60 * 60 && !bidding; ++frame) {
        p.Frames(1);
        bidding = game->gameState == GameState::TurnSelectingBid || game->gameState == GameState::TurnPlacingBid;
    }
    EXPECT_TRUE(bidding) << "no bidding after the result";
    EXPECT_FALSE(game->ScoreWindow->gameObject()->activeInHierarchy());
    EXPECT_EQ(p.app.log().ErrorCount(), 0u);
}

// At the game's end the OK leaves the table for the lobby.
TEST(ShelemByMouse, TheGamesResultLeadsBackToTheLobby) {
    Player p;
    p.app.LoadScene("SinglePlayerShelem");
    p.Frames(2);
    auto* parts = Shelem::SinglePlayerSceneParts::Find();
    ASSERT_NE(parts, nullptr);
    parts->game->GAME_END_SCORE = 1;  // one round ends the game
    ASSERT_TRUE(PlayRoundByMouse(p, *parts)) << "the round never ended";
    ASSERT_TRUE(p.Press(parts->okButton->gameObject()));
    p.Frames(5);
    EXPECT_EQ(p.app.activeScene(), "Lobby");
    EXPECT_NE(LobbyMainPanel::Instance(), nullptr);
    EXPECT_EQ(p.app.log().ErrorCount(), 0u);
}

}  // namespace
