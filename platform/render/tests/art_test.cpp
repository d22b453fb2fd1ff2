/*
 * Checks how sprite names are parsed and what is drawn for them, reading pixels back instead of
 * comparing with stored images. The parser test draws nothing; the others share a fixture that
 * draws a name at a given size, then counts pixels by colour, packs them for comparison or samples
 * one point. A drawn surface belongs to the test, which frees it after reading.
 */
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <vector>

#include <SDL_image.h>

#include "platform/render/art/Raster.h"
#include "platform/render/art/SpriteArt.h"
#include "platform/render/art/SpriteName.h"

namespace {

using engine::Color;
using render::SpriteName;
using Kind = SpriteName::Kind;

TEST(SpriteNameTest, ParsesTheImageSetNames) {
    struct Case {
        std::string name;
        Kind kind;
        int set, index;
        std::string which;
    };
    // For a malformed name, which holds the whole text. A number too long for an int has to end as
    // Other, just as a negative one does.
    const std::vector<Case> cases = {
        {"CardFront/0/51", Kind::CardFront, 0, 51, ""},
        {"CardFront/11/53", Kind::CardFront, 11, 53, ""},
        {"CardBack/25", Kind::CardBack, 0, 25, ""},
        {"Background/3", Kind::Background, 0, 3, ""},
        {"Rank/9", Kind::Rank, 0, 9, ""},
        {"Tier/8", Kind::Tier, 0, 8, ""},
        {"Picture/Bot", Kind::Picture, 0, 0, "Bot"},
        {"", Kind::None, 0, 0, ""},
        // Anything malformed is a plain tile, never a crash.
        {"CardFront/0", Kind::Other, 0, 0, "CardFront/0"},
        {"CardFront/x/3", Kind::Other, 0, 0, "CardFront/x/3"},
        {"CardBack/-1", Kind::Other, 0, 0, "CardBack/-1"},
        {"CardBack/99999999999999", Kind::Other, 0, 0, "CardBack/99999999999999"},
        {"Lobby/Coin", Kind::Other, 0, 0, "Lobby/Coin"},
    };
    for (const auto& c : cases) {
        SpriteName n = SpriteName::Parse(c.name);
        EXPECT_EQ(n.kind, c.kind) << c.name;
        // The set is compared for card fronts alone, since the other well-formed names have no set
        // part.
        if (c.kind == Kind::CardFront) {
            EXPECT_EQ(n.set, c.set) << c.name;
        }
        if (c.kind != Kind::None && c.kind != Kind::Other && c.kind != Kind::Picture) {
            EXPECT_EQ(n.index, c.index) << c.name;
        }
        if (!c.which.empty()) {
            EXPECT_EQ(n.which, c.which) << c.name;
        }
    }
    // 5/7 is the shape of the 100 by 140 cards drawn below; a background reports 0 instead of a
    // ratio.
    EXPECT_FLOAT_EQ(SpriteName::Parse("CardBack/1").Aspect(), 5.0f / 7.0f);
    EXPECT_EQ(SpriteName::Parse("Background/1").Aspect(), 0);
}

class SpriteArtTest : public ::testing::Test {
protected:
    // Declaration order matters: the shaper is built on the fonts and the art on the shaper, so
    // each must exist before the next and be destroyed after it.
    render::FontLibrary fonts;
    render::TextShaper text{fonts};
    render::SpriteArt art{text};

    struct Tally {
        int red = 0, dark = 0, paper = 0;
    };
    static Tally Count(SDL_Surface* s) {
        Tally t;
        for (int y = 0; y < s->h; ++y)
            for (int x = 0; x < s->w; ++x) {
                Color c = render::Raster::PixelAt(s, x, y);
                if (c.a < 0.9f) continue;
                // The groups cannot overlap: red needs r above 0.6 and dark needs it below 0.25,
                // while paper needs the high g and b that red rules out. Other colours are not
                // counted.
                if (c.r > 0.6f && c.g < 0.3f && c.b < 0.3f) ++t.red;
                else if (c.r < 0.25f && c.g < 0.25f && c.b < 0.25f) ++t.dark;
                else if (c.r > 0.9f && c.g > 0.9f && c.b > 0.9f) ++t.paper;
            }
        return t;
    }
    // Flattens the surface row by row into one number per pixel, with alpha in the top byte, then
    // red, green and blue, so two pictures of one size are equal only if all their pixels are.
    static std::vector<std::uint32_t> Pixels(SDL_Surface* s) {
        std::vector<std::uint32_t> v;
        for (int y = 0; y < s->h; ++y)
            for (int x = 0; x < s->w; ++x) {
                Color c = render::Raster::PixelAt(s, x, y);
                v.push_back((static_cast<std::uint32_t>(c.a * 255) << 24) | (static_cast<std::uint32_t>(c.r * 255) << 16) |
                            (static_cast<std::uint32_t>(c.g * 255) << 8) | static_cast<std::uint32_t>(c.b * 255));
            }
        return v;
    }
};

TEST_F(SpriteArtTest, FacesAreRedOrBlackBySuitAndJoker) {
    // Bytes: rank * 4 + suit (Spades, Diamonds, Clubs, Hearts); 52 black joker, 53 red joker.
    struct Case {
        int cardByte;
        bool red;
    };
    // For example, 51 is 12 * 4 + 3, a heart and so red; 38 is 9 * 4 + 2, a club and so black.
    const std::vector<Case> cases = {{0, false}, {1, true}, {2, false}, {3, true}, {48, false},
                                     {51, true}, {41, true}, {38, false}, {52, false}, {53, true}};
    for (const auto& c : cases) {
        SDL_Surface* s = art.Draw("CardFront/0/" + std::to_string(c.cardByte), 100, 140);
        ASSERT_NE(s, nullptr);
        Tally t = Count(s);
        // More than a third of the 14000 pixels must be paper, so a face filled with one dark or
        // red colour fails here.
        EXPECT_GT(t.paper, 100 * 140 / 3) << c.cardByte;
        if (c.red) {
            EXPECT_GT(t.red, 100) << c.cardByte;
            EXPECT_LT(t.dark, t.red / 4) << c.cardByte;
        } else {
            EXPECT_GT(t.dark, 100) << c.cardByte;
            EXPECT_LT(t.red, t.dark / 4) << c.cardByte;
        }
        SDL_FreeSurface(s);
    }
}

TEST_F(SpriteArtTest, EveryFaceAndBackIsItsOwnPicture) {
    std::set<std::vector<std::uint32_t>> seen;
    std::vector<std::string> names;
    for (int b = 0; b < 54; ++b) names.push_back("CardFront/0/" + std::to_string(b));
    // Card 12 from three further sets must differ from each other and from card 12 of set 0.
    for (int set : {1, 2, 11}) names.push_back("CardFront/" + std::to_string(set) + "/12");
    for (int i = 0; i < 26; ++i) names.push_back("CardBack/" + std::to_string(i));

    // A sheet of them, to look at.
    const int cw = 60, ch = 84, cols = 14;
    // Rounds the row count up: 83 names in 14 columns give (83 + 13) / 14 = 6 rows, a sheet of 840
    // by 504.
    SDL_Surface* sheet = render::Raster::NewSurface(cols * cw, static_cast<int>((names.size() + cols - 1) / cols) * ch);
    for (std::size_t i = 0; i < names.size(); ++i) {
        SDL_Surface* s = art.Draw(names[i], cw, ch);
        ASSERT_NE(s, nullptr) << names[i];
        // insert reports false when an equal pixel list is already in the set, which is how a
        // repeated picture is found.
        EXPECT_TRUE(seen.insert(Pixels(s)).second) << names[i] << " looks like another picture";
        render::Raster::Blend(sheet, s, static_cast<int>(i % cols) * cw, static_cast<int>(i / cols) * ch, Color::white());
        SDL_FreeSurface(s);
    }
    // The process id keeps test runs going on at the same time from writing over each other's
    // sheet.
    auto dir = std::filesystem::temp_directory_path() / ("cardtable-render-tests-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    IMG_SavePNG(sheet, (dir / "cards.png").string().c_str());
    SDL_FreeSurface(sheet);
}

TEST_F(SpriteArtTest, OtherNamesGetAPlainTileAndAnEmptyNameNothing) {
    EXPECT_EQ(art.Draw("", 10, 10), nullptr);
    // Faces end at 53, so 54 and 255 are numbers that name no card and get the tile.
    for (std::string name : {"Lobby/Coin", "CardFront/0/54", "CardFront/0/255"}) {
        SDL_Surface* s = art.Draw(name, 40, 40);
        ASSERT_NE(s, nullptr) << name;
        Color mid = render::Raster::PixelAt(s, 20, 20), want = render::SpriteArt::TileColor(name);
        // The tolerance leaves room for rounding to 8 bits, where one step is about 0.004.
        EXPECT_NEAR(mid.r, want.r, 0.02f) << name;
        EXPECT_NEAR(mid.g, want.g, 0.02f) << name;
        EXPECT_NEAR(mid.b, want.b, 0.02f) << name;
        SDL_FreeSurface(s);
    }
    EXPECT_EQ(render::SpriteArt::TileColor("a"), render::SpriteArt::TileColor("a"));
}

TEST_F(SpriteArtTest, BackgroundsBadgesAndPicturesFillTheirSpace) {
    for (std::string name : {"Background/0", "Background/9", "Rank/0", "Rank/9", "Tier/0", "Tier/8", "Picture/Default",
                             "Picture/Bot", "Picture/Loading", "Picture/EmptySpot"}) {
        SDL_Surface* s = art.Draw(name, 64, 64);
        ASSERT_NE(s, nullptr) << name;
        // Asks just for some cover at the centre, which a blank surface would not have.
        EXPECT_GT(render::Raster::PixelAt(s, 32, 32).a, 0.1f) << name;
        SDL_FreeSurface(s);
    }
    SDL_Surface* felt = art.Draw("Background/0", 64, 36);
    Color c = render::Raster::PixelAt(felt, 32, 18);
    EXPECT_GT(c.g, c.r + 0.1f) << "the first felt is green";
    SDL_FreeSurface(felt);
}

}  // namespace
