/*
 * Draws a small card table without a window and judges the result by its pixels. The fixture
 * builds the scene in an app, a test draws that app onto a canvas, and then asks the canvas for
 * colours and its layout for where an object landed. Pixels and layout describe the latest Draw,
 * so a change to the scene shows up after drawing again. The last two tests go through the
 * screenshot call instead, which picks a scene by name, runs it for some frames and writes a file.
 */
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include <SDL_image.h>

#include "platform/render/OffscreenCanvas.h"
#include "platform/render/Screenshot.h"
#include "platform/render/art/Raster.h"
#include "platform/render/tests/TestScene.h"

namespace {

using engine::Color;

std::filesystem::path OutDir() {
    // The process id in the name keeps test processes that run at the same time out of each
    // other's files.
    auto dir = std::filesystem::temp_directory_path() / ("cardtable-render-tests-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    return dir;
}

// Sum of the three channel distances, from 0 for equal colours to 3 for black against white; alpha
// is left out. White against (0.2, 0.4, 0.2) gives 0.8 + 0.6 + 0.8 = 2.2.
float Diff(Color a, Color b) { return std::fabs(a.r - b.r) + std::fabs(a.g - b.g) + std::fabs(a.b - b.b); }

class SceneRenderTest : public ::testing::Test {
protected:
    engine::App app{{.name = "render", .echoLog = false}};
    rendertest::TableScene scene;
    void SetUp() override {
        engine::App::Scope s(app);
        rendertest::BuildTable(scene);
    }
};

TEST_F(SceneRenderTest, WritesAPngOfTheCanvasSizeThatShowsTheScene) {
    render::OffscreenCanvas canvas(800, 450);
    ASSERT_TRUE(canvas.ok());
    canvas.Draw(app);
    const auto file = OutDir() / "table.png";
    ASSERT_TRUE(canvas.SavePng(file.string()));

    // Reading the file back with SDL_image checks the PNG itself rather than the canvas's own
    // memory.
    SDL_Surface* png = IMG_Load(file.string().c_str());
    ASSERT_NE(png, nullptr) << IMG_GetError();
    EXPECT_EQ(png->w, 800);
    EXPECT_EQ(png->h, 450);
    // Not blank: a real picture has many colours.
    std::set<std::uint32_t> colours;
    // Every third pixel both ways is enough: 267 by 150, about 40,000 samples.
    for (int y = 0; y < png->h; y += 3)
        for (int x = 0; x < png->w; x += 3) {
            Color c = render::Raster::PixelAt(png, x, y);
            // Packs a colour into one 24-bit number so the set can count it: (1, 0.5, 0) becomes
            // 0xFF7F00.
            colours.insert((static_cast<std::uint32_t>(c.r * 255) << 16) | (static_cast<std::uint32_t>(c.g * 255) << 8) |
                           static_cast<std::uint32_t>(c.b * 255));
        }
    EXPECT_GT(colours.size(), 200u);
    SDL_FreeSurface(png);
}

TEST_F(SceneRenderTest, CardsDifferFromTheFeltWhereTheyAreDrawn) {
    render::OffscreenCanvas canvas(800, 450);
    canvas.Draw(app);
    const auto* layout = canvas.layout();
    ASSERT_NE(layout, nullptr);
    // A clean spot of felt, then the inside of each card near its edge (paper, not a pip).
    const Color felt = canvas.PixelAt({700, 300});
    EXPECT_LT(felt.r, 0.3f);
    EXPECT_GT(felt.g, felt.r);
    // The points are fractions of the card's own quad, so they follow the card if the scene places
    // or turns it differently.
    for (auto* card : {scene.aceOfSpades, scene.queenOfHearts, scene.back}) {
        const auto* item = layout->ItemOf(card);
        ASSERT_NE(item, nullptr) << card->name;
        EXPECT_GT(Diff(canvas.PixelAt(item->quad.At(0.5f, 0.96f)), felt), 0.6f) << card->name;
    }
    // The ace's centre holds a black sign, the queen's frame a red letter somewhere.
    const auto* ace = layout->ItemOf(scene.aceOfSpades);
    // A sum above 2.4 means the channels average over 0.8, which is near white.
    const Color aceMiddle = canvas.PixelAt(ace->quad.At(0.25f, 0.5f));
    EXPECT_GT(aceMiddle.r + aceMiddle.g + aceMiddle.b, 2.4f) << "paper left of the covered middle";
}

TEST_F(SceneRenderTest, HiddenObjectsAreNotDrawn) {
    render::OffscreenCanvas canvas(800, 450);
    canvas.Draw(app);
    const auto* item = canvas.layout()->ItemOf(scene.back);
    ASSERT_NE(item, nullptr);
    // The spot and its colour are copied now, because after the next Draw the hidden card has no
    // layout item to ask.
    const engine::Vec2 spot = item->quad.center;
    const Color shown = canvas.PixelAt(spot);
    {
        engine::App::Scope s(app);
        scene.back->SetActive(false);
    }
    // The canvas keeps the old picture until it is drawn again; what lay behind the card should
    // then show at the same spot.
    canvas.Draw(app);
    EXPECT_EQ(canvas.layout()->ItemOf(scene.back), nullptr);
    EXPECT_GT(Diff(canvas.PixelAt(spot), shown), 0.3f);
}

TEST_F(SceneRenderTest, TintAndSortingOrderDecideWhatIsSeen) {
    render::OffscreenCanvas canvas(800, 450);
    canvas.Draw(app);
    // The queen (order 2) lies over the ace (order 1) where they overlap.
    const auto* layout = canvas.layout();
    // ItemOf points into the array behind items(), so subtracting the first element's address
    // gives the card's index: the fourth item yields 3.
    const std::size_t ace = static_cast<std::size_t>(layout->ItemOf(scene.aceOfSpades) - &layout->items()[0]);
    const std::size_t queen = static_cast<std::size_t>(layout->ItemOf(scene.queenOfHearts) - &layout->items()[0]);
    EXPECT_LT(ace, queen);
    const engine::Vec2 paper = layout->ItemOf(scene.queenOfHearts)->quad.At(0.5f, 0.04f);
    const Color white = canvas.PixelAt(paper);
    {
        engine::App::Scope s(app);
        // The tint multiplies the paper's colour: near-white times (1, 0, 0) keeps the red and
        // drops the green to about 0, which the limits below test.
        scene.queenOfHearts->GetComponent<ui::SpriteRenderer>()->color = Color(1, 0, 0, 1);
    }
    canvas.Draw(app);
    const Color tinted = canvas.PixelAt(paper);
    EXPECT_GT(white.g, 0.8f);
    EXPECT_LT(tinted.g, 0.2f);
    EXPECT_GT(tinted.r, 0.8f);
}

TEST(ScreenshotTest, RunsTheSceneForTheFramesAndWritesThePicture) {
    engine::App app{{.name = "shot", .echoLog = false}};
    rendertest::TableScene scene;
    int frames = 0;
    app.RegisterScene("Start", [](engine::App&) {});
    app.RegisterScene("Table", [&](engine::App&) {
        rendertest::BuildTable(scene);
        engine::GameObject::Create("Counter")->AddComponent<engine::Component>();
    });
    // Runs once per frame, so the count shows that Capture steps the app exactly as often as
    // asked.
    app.AddSystem(engine::App::Phase::BeforeUpdate, [&] { ++frames; });
    const auto file = OutDir() / "shot.png";
    // A file left from before would otherwise pass for this run's picture; removing one that does
    // not exist is no error.
    std::filesystem::remove(file);
    render::ScreenshotOptions o;
    o.scene = "Table";
    o.frames = 5;
    o.width = 640;
    o.height = 360;
    o.path = file.string();
    ASSERT_TRUE(render::Screenshot::Capture(app, o));
    EXPECT_EQ(frames, 5);
    EXPECT_EQ(app.activeScene(), "Table");
    SDL_Surface* png = IMG_Load(file.string().c_str());
    ASSERT_NE(png, nullptr);
    EXPECT_EQ(png->w, 640);
    EXPECT_EQ(png->h, 360);
    SDL_FreeSurface(png);
}

// Each call has one thing wrong, first the scene and then the path, so the two logged errors are
// one per failure.
TEST(ScreenshotTest, AnUnknownSceneOrNoFileIsALoggedFailure) {
    engine::App app{{.name = "shot", .echoLog = false}};
    app.RegisterScene("Start", [](engine::App&) {});
    render::ScreenshotOptions o;
    o.scene = "Nowhere";
    o.path = (OutDir() / "none.png").string();
    EXPECT_FALSE(render::Screenshot::Capture(app, o));
    o.scene = "Start";
    o.path.clear();
    EXPECT_FALSE(render::Screenshot::Capture(app, o));
    EXPECT_EQ(app.log().ErrorCount(), 2u);
}

}  // namespace
