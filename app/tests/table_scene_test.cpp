#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>

#include <SDL_image.h>

#include "app/AppScenes.h"
#include "core/table/AbstractGame.h"
#include "platform/ui/UI.h"
#include "platform/render/OffscreenCanvas.h"
#include "platform/render/Screenshot.h"
#include "platform/render/art/Raster.h"
#include "platform/render/art/SpriteName.h"

namespace {

// Each single-player table renders off screen: a picture of the window's size with the felt, the
// seats and the dealt cards on it.
class TableSceneRenderTest : public ::testing::TestWithParam<std::string> {};

TEST_P(TableSceneRenderTest, RendersWithItsCardsDealt) {
    engine::App a{{.name = "table", .echoLog = false}};
    engine::App::Scope scope(a);
    app::RegisterScenes(a);
    ASSERT_TRUE(a.HasScene(GetParam()));
    const auto file = std::filesystem::temp_directory_path() / ("cardtable-" + GetParam() + "-" + std::to_string(::getpid()) + ".png");
    render::ScreenshotOptions o;
    o.scene = GetParam();
    o.frames = 600;  // ten seconds of play: the first deal has landed
    o.width = 1280;
    o.height = 720;
    o.path = file.string();
    ASSERT_TRUE(render::Screenshot::Capture(a, o));
    EXPECT_EQ(a.log().ErrorCount(), 0u);

    SDL_Surface* png = IMG_Load(o.path.c_str());
    ASSERT_NE(png, nullptr);
    EXPECT_EQ(png->w, 1280);
    EXPECT_EQ(png->h, 720);
    std::set<std::uint32_t> colours;
    for (int y = 0; y < png->h; y += 4)
        for (int x = 0; x < png->w; x += 4) {
            engine::Color c = render::Raster::PixelAt(png, x, y);
            colours.insert((static_cast<std::uint32_t>(c.r * 255) << 16) | (static_cast<std::uint32_t>(c.g * 255) << 8) |
                           static_cast<std::uint32_t>(c.b * 255));
        }
    EXPECT_GT(colours.size(), 100u);
    SDL_FreeSurface(png);

    // The same frame as laid out: card faces and backs are among the drawn sprites.
    render::OffscreenCanvas canvas(1280, 720);
    canvas.Draw(a);
    int faces = 0, backs = 0;
    for (const auto& item : canvas.layout()->items()) {
        if (item.kind != render::DrawItem::Kind::Sprite) continue;
        auto kind = render::SpriteName::Parse(item.sprite->sprite).kind;
        faces += kind == render::SpriteName::Kind::CardFront;
        backs += kind == render::SpriteName::Kind::CardBack;
    }
    EXPECT_GT(faces, 0);
    EXPECT_GT(backs, 0);

    // The player's own hand lies face up along the bottom edge, and the picture shows it there: the
    // card stock (light) stands out from the green felt at most points inside each card.
    png = IMG_Load(o.path.c_str());
    ASSERT_NE(png, nullptr);
    int handCards = 0;
    for (const auto& item : canvas.layout()->items()) {
        if (item.kind != render::DrawItem::Kind::Sprite) continue;
        if (render::SpriteName::Parse(item.sprite->sprite).kind != render::SpriteName::Kind::CardFront) continue;
        if (item.quad.center.y > png->h * 0.25f) continue;  // screen y grows upwards
        ++handCards;
        int light = 0, samples = 0;
        for (float u = 0.2f; u <= 0.81f; u += 0.15f)
            for (float v = 0.2f; v <= 0.81f; v += 0.15f) {
                engine::Vec2 p = item.quad.At(u, v);
                int x = static_cast<int>(p.x), y = png->h - 1 - static_cast<int>(p.y);
                if (x < 0 || y < 0 || x >= png->w || y >= png->h) continue;
                engine::Color c = render::Raster::PixelAt(png, x, y);
                ++samples;
                light += std::min({c.r, c.g, c.b}) > 0.75f;
            }
        EXPECT_GT(samples, 0);
        EXPECT_GE(light * 10, samples * 5) << "card " << item.sprite->sprite << " is not visible where it is laid out";
    }
    EXPECT_GE(handCards, 5) << "the player's hand along the bottom";
    SDL_FreeSurface(png);
    std::filesystem::remove(file);
}

INSTANTIATE_TEST_SUITE_P(SinglePlayerTables, TableSceneRenderTest, ::testing::Values("SinglePlayerShelem", "SinglePlayerHokm"),
                         [](const auto& info) { return info.param; });

// The player's own seat reads "You" with a person's picture at both tables, and the red suits are
// red on the trump buttons.
class TableSeatTest : public ::testing::TestWithParam<std::string> {};

TEST_P(TableSeatTest, TheOwnSeatAndTheSuitButtonsReadRight) {
    engine::App a{{.name = "table", .echoLog = false}};
    engine::App::Scope scope(a);
    app::RegisterScenes(a);
    a.LoadScene(GetParam());
    for (int i = 0; i < 10; ++i) a.tick(1.0f / 60);
    auto* game = engine::GameObject::FindObjectOfType<AbstractGame>();
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(game->PlayerNames[0]->text, "You");
    EXPECT_EQ(game->ProfileImages[0]->sprite, "Picture/Default");
    for (int seat = 1; seat < 4; ++seat) EXPECT_EQ(game->PlayerNames[seat]->text, "Bot" + std::to_string(seat));
    ASSERT_NE(game->GameModes.get(), nullptr);
    const auto buttons = game->GameModes->GetComponentsInChildren<ui::Button>(true);
    for (int suit = 0; suit < 4; ++suit) {
        auto b = std::find_if(buttons.begin(), buttons.end(),
                              [&](ui::Button* x) { return x->gameObject()->name == "Suit" + std::to_string(suit); });
        ASSERT_NE(b, buttons.end());
        auto* label = (*b)->Label();
        ASSERT_NE(label, nullptr);
        const bool red = suit == 1 || suit == 3;
        EXPECT_EQ(label->color.r > 0.5f && label->color.g < 0.3f, red) << "suit " << suit;
    }
}

INSTANTIATE_TEST_SUITE_P(SinglePlayerTables, TableSeatTest, ::testing::Values("SinglePlayerShelem", "SinglePlayerHokm"),
                         [](const auto& info) { return info.param; });

}  // namespace
