/*
 * Plays rounds of both single-player tables off screen at four screen sizes, and checks that hand
 * cards, team scores and seat pictures stay inside the screen and clear of one another.
 * TablePlayer ticks the app, finds things to press in a freshly drawn layout, and measures that
 * layout in Check. The tours are chains of waits: each Until runs frames and calls an action that
 * presses for the player, and the next step relies on the state it reached, so the order cannot be
 * changed. The last test builds its own app and judges the online time bar by the colour of drawn
 * pixels.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "app/AppScenes.h"
#include "core/cards/Card.h"
#include "core/seats/CardPlayer.h"
#include "modes/hokm/HokmGame.h"
#include "modes/shelem/Bidding.h"
#include "modes/shelem/ShelemGame.h"
#include "core/online/TimeManager.h"
#include "modes/shelem/scenes/MultiPlayerShelemScene.h"
#include "modes/shelem/scenes/SinglePlayerShelemScene.h"
#include "platform/engine/Engine.h"
#include "platform/render/OffscreenCanvas.h"
#include "platform/render/input/InputDispatcher.h"
#include "platform/ui/UI.h"
#include "platform/ui/tween/Tweener.h"

namespace {

// Each tick advances the game by this much, so frame counts below are durations: 30 frames are
// half a second, 120 are two seconds.
constexpr float kFrame = 1.0f / 60;

struct Size {
    int w, h;
};

// A single-player table at a screen size, played by mouse where the window draws it. With
// CARDTABLE_SHOTS set to a folder, each named moment is written there as a picture.
class TablePlayer {
public:
    TablePlayer(const std::string& scene, Size size)
        : app{{.name = "layout", .echoLog = false}}, scope(app), canvas(size.w, size.h), scene_(scene), size_(size) {
        // The screen size goes in before the scene loads, so that whatever reads it while the
        // scene is built finds the same size as the canvas.
        app.device().screenWidth = size.w;
        app.device().screenHeight = size.h;
        app::RegisterScenes(app);
        app.LoadScene(scene);
        Frames(2);
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) app.tick(kFrame);
    }

    // Draws before handing the layout out, so that positions belong to the present state and not
    // to an earlier frame. Take it again after ticking.
    const render::SceneLayout& Layout() {
        canvas.Draw(app);
        return *canvas.layout();
    }

    // Clicks the object where it is really uncovered. False means that it is not drawn or that
    // something else lies over every point tried; true means only that a click was sent, not that
    // the game acted on it.
    bool Press(engine::GameObject* go) {
        const render::SceneLayout& layout = Layout();
        const render::DrawItem* item = layout.ItemOf(go);
        if (!item) return false;
        // Tries points along the middle height from the centre outwards, right before left: 0.5,
        // then 0.55 and 0.45, and so on to 0.95 and 0.05. A card half hidden by its neighbour in
        // the hand is still found by its free strip.
        for (float u = 0.5f; u > 0.02f; u -= 0.05f)
            for (float side : {1.0f, -1.0f}) {
                const engine::Vec2 p = item->quad.At(0.5f + side * (0.5f - u), 0.5f);
                const render::DrawItem* top = layout.HitTest(p);
                // The topmost item may be a child, such as the label on a button, so a hit on a
                // descendant counts as a hit on the object.
                if (!top || !Within(top->object, go)) continue;
                input.Click(app, layout, p);
                return true;
            }
        return false;
    }

    // The hand, the team scores and the seat pictures are inside the screen, and no two of them
    // overlap (the cards of the hand overlap each other, and a picture's own frame is not
    // counted); then the picture is written when pictures are asked for.
    void Check(const std::string& moment, const AbstractGame& game) {
        const render::SceneLayout& layout = Layout();
        struct Box {
            std::string what;
            ui::Rect rect;
            // Boxes of the same group may overlap. The hand is group 0, the two scores are 1 and
            // 2, and the four pictures are 3 to 6, so only hand cards share one.
            int group;
        };
        std::vector<Box> boxes;
        auto add = [&](const std::string& what, const render::DrawItem* item, int group) {
            // Something that is not drawn has no item and is left out of the check; it does not
            // fail it.
            if (!item) return;
            const render::Quad& q = item->quad;
            // The rectangle holding the (possibly turned) quad.
            float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
            for (float u : {0.0f, 1.0f})
                for (float v : {0.0f, 1.0f}) {
                    const engine::Vec2 p = q.At(u, v);
                    x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
                }
            boxes.push_back({what, {x0, y0, x1 - x0, y1 - y0}, group});
        };
        for (const auto& ref : game.LocalPlayer()->DisplayingCards)
            if (Card* c = ref.get(); c && c->gameObject()->activeInHierarchy())
                add("a hand card", layout.ItemOf(c->gameObject()), 0);
        for (int t = 0; t < 2; ++t)
            if (game.TotalScore[t] && game.TotalScore[t]->gameObject()->activeInHierarchy())
                add("team score " + std::to_string(t), layout.ItemOf(game.TotalScore[t]->gameObject()), 1 + t);
        for (int i = 0; i < 4; ++i)
            if (game.ProfileImages[i]) add("picture " + std::to_string(i), layout.ItemOf(game.ProfileImages[i]->gameObject()), 3 + i);
        const ui::Rect screen{0, 0, static_cast<float>(size_.w), static_cast<float>(size_.h)};
        const std::string at = scene_ + " " + std::to_string(size_.w) + "x" + std::to_string(size_.h) + " " + moment + ": ";
        for (const Box& b : boxes) {
            // Half a pixel of slack on each edge absorbs rounding in the layout. Screen y grows
            // upwards, so y 0 is the bottom.
            EXPECT_GE(b.rect.x, screen.x - 0.5f) << at << b.what << " off the left edge";
            EXPECT_GE(b.rect.y, screen.y - 0.5f) << at << b.what << " off the bottom";
            EXPECT_LE(b.rect.x + b.rect.width, screen.width + 0.5f) << at << b.what << " off the right edge";
            EXPECT_LE(b.rect.y + b.rect.height, screen.height + 0.5f) << at << b.what << " off the top";
        }
        for (std::size_t i = 0; i < boxes.size(); ++i)
            for (std::size_t j = i + 1; j < boxes.size(); ++j) {
                if (boxes[i].group == boxes[j].group) continue;
                const ui::Rect &a = boxes[i].rect, &b = boxes[j].rect;
                // The length shared by the two spans, negative when they are apart. With a from
                // 100 to 150 and b from 140 to 180 it is 150 - 140 = 10.
                const float w = std::min(a.x + a.width, b.x + b.width) - std::max(a.x, b.x);
                const float h = std::min(a.y + a.height, b.y + b.height) - std::max(a.y, b.y);
                // Boxes collide only when they share more than a pixel both ways, so edges that
                // merely touch pass.
                EXPECT_FALSE(w > 1 && h > 1) << at << boxes[i].what << " overlaps " << boxes[j].what;
            }
        Shoot(moment);
    }

    // Writes the picture of this moment when pictures are asked for.
    void Shoot(const std::string& moment) {
        const char* dir = std::getenv("CARDTABLE_SHOTS");
        // An empty variable counts as unset.
        if (!dir || !*dir) return;
        // Drawn again here because the tours also call this directly after running frames, when
        // the last drawing is out of date.
        canvas.Draw(app);
        canvas.SavePng(std::string(dir) + "/" + scene_ + "-" + std::to_string(size_.w) + "x" +
                       std::to_string(size_.h) + "-" + moment + ".png");
    }

    // Runs frames until the condition holds, acting each sixth frame; false when it never holds.
    bool Until(const std::function<bool()>& done, const std::function<void()>& act, int maxFrames = 60 * 60 * 5) {
        // The condition is tested before each tick, so one that already holds costs no frame. The
        // default limit of 18000 frames is five minutes of game time.
        for (int frame = 0; frame < maxFrames; ++frame) {
            if (done()) return true;
            Frames(1);
            // Conditions and actions hold pointers into the loaded scene, so the wait ends as soon
            // as another scene is active, before they are called again.
            if (app.activeScene() != scene_) return false;
            if (frame % 6 == 0) act();
        }
        // The last tick may have fulfilled the condition after its last test in the loop.
        return done();
    }

    // Declaration order matters: the scope is built on the app, and members are destroyed in
    // reverse, so the app outlives the scope, the canvas and the input.
    engine::App app;
    engine::App::Scope scope;
    render::OffscreenCanvas canvas;
    render::InputDispatcher input;

private:
    static bool Within(engine::GameObject* hit, engine::GameObject* go) {
        for (auto* o = hit; o; o = o->parent())
            if (o == go) return true;
        return false;
    }
    std::string scene_;
    Size size_;
};

// Returns a copy without the references that no longer hold a card, so callers can press cards
// while walking it even if the press changes the hand.
std::vector<Card*> HandOf(const AbstractGame& game) {
    std::vector<Card*> cards;
    for (const auto& ref : game.LocalPlayer()->DisplayingCards)
        if (Card* c = ref.get()) cards.push_back(c);
    return cards;
}

// Plays the bottom seat's turn: an allowed card of its hand.
void PlayACard(TablePlayer& p, AbstractGame& game) {
    // Does nothing out of turn, which lets Until call it every sixth frame whatever the table is
    // doing.
    if (game.gameState != GameState::TurnSelectingCard || !game.IsLocalPlayer() || !game.CanDoAction) return;
    for (Card* c : HandOf(game))
        if (game.IsItEligableToPlay(c, true) && p.Press(c->gameObject())) return;
}

class ShelemTour : public ::testing::TestWithParam<Size> {};

TEST_P(ShelemTour, ARoundAsThePlayerSeesIt) {
    TablePlayer p("SinglePlayerShelem", GetParam());
    auto* parts = Shelem::SinglePlayerSceneParts::Find();
    ASSERT_NE(parts, nullptr);
    Shelem::Game& game = *parts->game;
    Bidding& bidding = *parts->bidding;
    auto bidsShown = [&] { return bidding.ControlsShown(); };
    ASSERT_TRUE(p.Until(bidsShown, [] {}));
    p.Frames(30);
    p.Check("1-bidding", game);
    // While the table waits for the player's bid nothing on it changes, so no frame is drawn again.
    p.Frames(120);
    render::SceneRenderer& renderer = *p.canvas.sceneRenderer();
    // The result is ignored: this drawing is the starting point that the next sixty frames are
    // compared with.
    renderer.DrawIfChanged(p.app, true);
    int redrawn = 0;
    for (int i = 0; i < 60; ++i) {
        p.Frames(1);
        redrawn += renderer.DrawIfChanged(p.app) ? 1 : 0;
    }
    EXPECT_EQ(redrawn, 0) << "a waiting table was drawn again";
    // Confirms that the table was still waiting for the bid, so the count above was taken over a
    // wait.
    ASSERT_TRUE(bidding.ControlsShown());

    // Outbid everybody with the lowest bid allowed, so the player takes the widow.
    auto outbid = [&] {
        if (!bidding.ControlsShown()) return;
        for (auto& child : bidding.ButtonParent->children()) {
            auto* b = child->GetComponent<ui::Button>();
            if (b && b->interactable && child->name != "90" && p.Press(child.get())) return;
        }
    };
    ASSERT_TRUE(p.Until([&] { return game.gameState == GameState::WaitForLeader || game.gameState > GameState::WaitForLeader; },
                        outbid));
    // Another seat may still have won the bidding; the widow, discard and mode steps are then
    // skipped.
    if (game.AmITheLeader()) {
        p.Frames(20);
        p.Shoot("2-widow-flip");
        ASSERT_TRUE(p.Until([&] { return game.DiscardButton->activeSelf(); }, [] {}));
        p.Frames(120);
        // Two of the four discards chosen.
        auto choose = [&](std::size_t upTo) {
            // The argument is the total wanted, not the number to add: choose(2) followed by
            // choose(4) picks two more. The size is read again before each card, because a press
            // may not have been accepted.
            for (Card* c : HandOf(game)) {
                if (game.discardCards.size() >= upTo) return;
                bool taken = false;
                for (const auto& r : game.discardCards) taken = taken || r.get() == c;
                if (!taken && game.IsItEligableToDiscard(c)) p.Press(c->gameObject());
            }
        };
        choose(2);
        p.Frames(30);
        p.Check("3-discard", game);
        choose(4);
        p.Frames(20);
        ASSERT_EQ(game.discardCards.size(), 4u);
        ASSERT_TRUE(p.Press(game.DiscardButton.get()));
        ASSERT_TRUE(p.Until([&] { return game.GameModes->activeSelf(); }, [] {}));
        p.Frames(20);
        p.Shoot("4-mode");
        p.Press(parts->suitButtons[3]->gameObject());
    }
    ASSERT_TRUE(p.Until([&] { return game.gameState == GameState::TurnSelectingCard; }, [] {}));
    // A few tricks in, with the top seat's card on the table.
    ASSERT_TRUE(p.Until([&] { return HandOf(game).size() <= 9 && game.GamePlayers[2]->PlayedCard &&
                                     !ui::Tweener::IsTweening(game.GamePlayers[2]->PlayedCard->gameObject()); },
                        [&] { PlayACard(p, game); }));
    p.Frames(10);
    p.Check("5-play", game);

    ASSERT_TRUE(p.Until([&] { return game.ScoreWindow->isOn(); }, [&] { PlayACard(p, game); }));
    p.Frames(60);
    p.Shoot("6-result");
    p.Press(parts->okButton->gameObject());
    // Ten seconds at most, since nothing is left to play here.
    ASSERT_TRUE(p.Until([&] { return game.SummeryButton->activeSelf(); }, [] {}, 600));
    p.Press(game.SummeryButton.get());
    p.Frames(10);
    p.Shoot("7-summary");
}

INSTANTIATE_TEST_SUITE_P(Sizes, ShelemTour,
                         ::testing::Values(Size{1280, 720}, Size{1920, 1080}, Size{800, 600}, Size{720, 1280}),
                         [](const auto& info) { return std::to_string(info.param.w) + "x" + std::to_string(info.param.h); });

class HokmTour : public ::testing::TestWithParam<Size> {};

TEST_P(HokmTour, AHandAsThePlayerSeesIt) {
    TablePlayer p("SinglePlayerHokm", GetParam());
    auto* game = engine::GameObject::FindObjectOfType<Hokm::Game>();
    ASSERT_NE(game, nullptr);
    game->GAME_END_SCORE = 1;  // the hand's end is the game's
    auto chooseTrump = [&] {
        if (game->GameModes && game->GameModes->activeSelf()) {
            // Runs at each try while the choice is open, so a later picture replaces the earlier
            // one under the same name.
            p.Shoot("1-trump");
            for (auto& child : game->GameModes->children())
                if (child->name == "Suit1" && p.Press(child.get())) return;
        }
    };
    ASSERT_TRUE(p.Until([&] { return game->gameState == GameState::TurnSelectingCard; }, chooseTrump));
    ASSERT_TRUE(p.Until([&] { return HandOf(*game).size() <= 10 && game->GamePlayers[2]->PlayedCard &&
                                     !ui::Tweener::IsTweening(game->GamePlayers[2]->PlayedCard->gameObject()); },
                        [&] { PlayACard(p, *game); }));
    p.Frames(10);
    p.Check("2-play", *game);
    ASSERT_TRUE(p.Until([&] { return game->ScoreWindow->isOn(); }, [&] { PlayACard(p, *game); }));
    p.Frames(60);
    p.Shoot("3-result");
}

INSTANTIATE_TEST_SUITE_P(Sizes, HokmTour,
                         ::testing::Values(Size{1280, 720}, Size{1920, 1080}, Size{800, 600}, Size{720, 1280}),
                         [](const auto& info) { return std::to_string(info.param.w) + "x" + std::to_string(info.param.h); });

}  // namespace

namespace {

// An online seat's time bar shows the part of the turn that has run, from its left end, and
// nothing at the start of a turn.
TEST(OnlineTimeBar, ShowsTheTimeThatRan) {
    engine::App app{{.name = "bar", .echoLog = false}};
    engine::App::Scope scope(app);
    app.device().screenWidth = 1280;
    app.device().screenHeight = 720;
    app::RegisterScenes(app);
    Shelem::RegisterMultiPlayerScene(app);
    app.LoadScene("MultiPlayerShelem");
    for (int i = 0; i < 3; ++i) app.tick(kFrame);
    auto* timer = engine::GameObject::FindObjectOfType<TimeManager>();
    ASSERT_NE(timer, nullptr);
    ui::ProgressBar* bar = timer->TimeBar[1].get();
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(bar->loadingBar);
    render::OffscreenCanvas canvas(1280, 720);
    auto colourAt = [&](float u) {
        canvas.Draw(app);
        const render::DrawItem* item = canvas.layout()->ItemOf(bar->loadingBar->gameObject());
        EXPECT_NE(item, nullptr);
        // An ASSERT cannot be used in a lambda that returns a value, so a missing item is reported
        // above and a default colour is returned.
        return item ? canvas.PixelAt(item->quad.At(u, 0.5f)) : engine::Color{};
    };
    // Pure red makes the red channel alone tell whether the fill covers a point.
    bar->loadingBar->color = engine::Color(1, 0, 0, 1);
    const engine::Color empty = colourAt(0.25f);
    EXPECT_LT(empty.r, 0.5f) << "an empty bar is drawn";
    // At 50 the fill should end in the middle, so the point at 0.25 lies in it and the one at 0.75
    // outside. A bar filling from the right would fail both checks.
    bar->SetValue(50);
    EXPECT_GT(colourAt(0.25f).r, 0.9f) << "the run half is not drawn";
    EXPECT_LT(colourAt(0.75f).r, 0.5f) << "the rest is drawn too";
}

}  // namespace
