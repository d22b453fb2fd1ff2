#include <gtest/gtest.h>

#include <vector>

#include "app/AppScenes.h"
#include "core/animation/CardAnimator.h"
#include "core/cards/Card.h"
#include "core/table/AbstractGame.h"
#include "platform/engine/Engine.h"
#include "platform/render/OffscreenCanvas.h"
#include "platform/render/input/InputDispatcher.h"

namespace {

// The cards the table deals are pressed where the window draws them: a press on a card of the
// player's hand reaches the animator's card-click event, which the table listens to.
class TableClickTest : public ::testing::TestWithParam<std::string> {};

// A single-player table in the window's size, with the animator's card clicks recorded.
struct ClickedTable {
    explicit ClickedTable(const std::string& scene) {
        a.device().screenWidth = 1280;
        a.device().screenHeight = 720;
        app::RegisterScenes(a);
        a.LoadScene(scene);
    }

    // Runs the table until a hand card is laid out at the bottom of the screen, and finds a point
    // of it that its neighbours in the hand leave uncovered.
    void FindHandCard() {
        for (int frame = 0; frame < 1200 && !target; ++frame) {
            a.tick(1.0f / 60);
            if (!animator)
                if ((animator = engine::GameObject::FindObjectOfType<CardAnimator>()))
                    animator->OnCardClicked.Add([this](Card* c) { clicked.push_back(c); });
            if (frame % 30 != 29) continue;
            canvas.Draw(a);
            for (auto* go : engine::GameObject::FindGameObjectsWithTag("NotPlayed")) {
                const render::DrawItem* item = canvas.layout()->ItemOf(go);
                if (item && item->quad.center.y < 720 * 0.3f && go->GetComponent<Card>()) {
                    target = go->GetComponent<Card>();
                    break;
                }
            }
        }
        ASSERT_NE(animator, nullptr);
        ASSERT_NE(target, nullptr) << "no hand card was laid out at the bottom";
        const render::DrawItem* item = canvas.layout()->ItemOf(target->gameObject());
        ASSERT_NE(item, nullptr);
        for (float u = 0.05f; u < 1 && spot.x < 0; u += 0.05f) {
            const engine::Vec2 p = item->quad.At(u, 0.5f);
            const render::DrawItem* top = canvas.layout()->HitTest(p);
            if (top && top->object == target->gameObject()) spot = p;
        }
        ASSERT_GE(spot.x, 0) << "the card is covered everywhere";
    }

    engine::App a{{.name = "table", .echoLog = false}};
    engine::App::Scope scope{a};
    render::OffscreenCanvas canvas{1280, 720};
    render::InputDispatcher input;
    CardAnimator* animator = nullptr;
    std::vector<Card*> clicked;
    Card* target = nullptr;
    engine::Vec2 spot{-1, -1};
};

TEST_P(TableClickTest, APressOnAHandCardReachesTheTable) {
    ClickedTable t(GetParam());
    ASSERT_NO_FATAL_FAILURE(t.FindHandCard());
    t.input.Click(t.a, *t.canvas.layout(), t.spot);
    ASSERT_FALSE(t.clicked.empty());
    EXPECT_EQ(t.clicked.back(), t.target);
}

// A press held on a hand card while the table clears it for a new deal ends as the card's end
// would end it: let go over the card made in its place, it clicks nothing. The table may destroy
// its cards or keep their objects to make the new deck over; both must end the press alike.
TEST_P(TableClickTest, APressHeldWhileANewDealStartsClicksNothing) {
    for (const bool keep : {false, true}) {
        SCOPED_TRACE(keep ? "card objects kept for the new deal" : "cards destroyed");
        ClickedTable t(GetParam());
        ASSERT_NO_FATAL_FAILURE(t.FindHandCard());
        engine::GameObject* held = t.target->gameObject();
        const engine::Vec3 at = t.target->transform().position();
        const engine::Quat turn = t.target->transform().rotation();
        const engine::Vec3 scale = t.target->transform().localScale();
        t.input.PointerDown(t.a, *t.canvas.layout(), t.spot);

        if (keep) t.animator->ClearAllCardsForReuse();
        else t.animator->ClearAllCards();
        // The new deck, made until the held card's object is made over (kept) or once (destroyed);
        // the last card made lies where the held card lay, on top of everything.
        Card* made = nullptr;
        for (int i = 0; i < 64; ++i) {
            made = t.animator->NewCard({at.x, at.y}, turn, 1000);
            if (!keep || made->gameObject() == held) break;
        }
        ASSERT_NE(made, nullptr);
        if (keep) {
            ASSERT_EQ(made->gameObject(), held);
        }
        made->transform().SetLocalScale(scale);
        t.canvas.Draw(t.a);
        const render::DrawItem* top = t.canvas.layout()->HitTest(t.spot);
        ASSERT_TRUE(top && top->object == made->gameObject());

        t.input.PointerUp(t.a, *t.canvas.layout(), t.spot);
        EXPECT_TRUE(t.clicked.empty());
        // The new card itself takes a press of its own.
        t.input.Click(t.a, *t.canvas.layout(), t.spot);
        EXPECT_EQ(t.clicked, std::vector<Card*>{made});
    }
}

// The back key opens the table's settings, and only while the table is on.
TEST_P(TableClickTest, TheBackKeyOpensTheSettingsWhileTheTableIsOn) {
    ClickedTable t(GetParam());
    for (int frame = 0; frame < 30; ++frame) t.a.tick(1.0f / 60);
    auto* game = engine::GameObject::FindObjectOfType<AbstractGame>();
    ASSERT_NE(game, nullptr);
    engine::GameObject* settings = game->SettingCanvas.get();
    ASSERT_NE(settings, nullptr);
    EXPECT_FALSE(settings->activeSelf());

    game->SetEnabled(false);
    t.input.KeyDown(t.a, engine::Key::Escape);
    t.a.tick(1.0f / 60);
    EXPECT_FALSE(settings->activeSelf());

    game->SetEnabled(true);
    t.input.KeyDown(t.a, engine::Key::Escape);
    t.a.tick(1.0f / 60);
    EXPECT_TRUE(settings->activeSelf());
}

INSTANTIATE_TEST_SUITE_P(SinglePlayerTables, TableClickTest, ::testing::Values("SinglePlayerShelem", "SinglePlayerHokm"),
                         [](const auto& info) { return info.param; });

}  // namespace
