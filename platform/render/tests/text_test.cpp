#include <gtest/gtest.h>

#include <vector>

#include "platform/render/text/TextShaper.h"
#include "platform/ui/widgets/RtlText.h"

namespace {

using Face = render::FontLibrary::Face;

class TextShaperTest : public ::testing::Test {
protected:
    render::FontLibrary fonts;
    render::TextShaper shaper{fonts};
    void SetUp() override {
        if (render::FontLibrary::FindFontFile(Face::Latin, false).empty() ||
            render::FontLibrary::FindFontFile(Face::Persian, false).empty())
            GTEST_SKIP() << "fonts not installed";
    }
    static std::string Join(const std::vector<render::TextShaper::Run>& runs) {
        std::string out;
        for (auto& r : runs) out += "[" + ui::Utf8::Encode(r.text) + "]";
        return out;
    }
};

TEST_F(TextShaperTest, RunsComeInVisualOrderWithTheirDirectionAndFace) {
    const std::string salam = "\u0633\u0644\u0627\u0645";  // "hello"
    const std::string bazi = "\u0628\u0627\u0632\u06CC";   // "game"
    const std::string digits = "\u06F1\u06F2";            // Persian 1 2
    struct Case {
        std::string text;
        bool rtl;
        std::string visual;
        std::vector<int> levels;
        std::vector<Face> faces;
    };
    const std::vector<Case> cases = {
        {"Hello", false, "[Hello]", {0}, {Face::Latin}},
        {salam, true, "[" + salam + "]", {1}, {Face::Persian}},
        // A Latin word inside a right-to-left line keeps its own order and comes first on screen.
        {salam + " abc", true, "[abc][" + salam + " ]", {2, 1}, {Face::Latin, Face::Persian}},
        // A Persian word inside a left-to-right line reads right to left in place.
        // (A space takes the face of the letter before it.)
        {"abc " + salam + " def", false, "[abc ][" + salam + "][ ][def]", {0, 1, 0, 0},
         {Face::Latin, Face::Persian, Face::Persian, Face::Latin}},
        // Numbers in a Persian line run left to right, to the left of the word before them.
        {bazi + " " + digits, true, "[" + digits + "][" + bazi + " ]", {2, 1}, {Face::Persian, Face::Persian}},
        // Without the flag, the first strong letter sets the direction.
        {salam + " abc", false, "[abc][" + salam + " ]", {2, 1}, {Face::Latin, Face::Persian}},
    };
    for (const auto& c : cases) {
        auto runs = shaper.VisualRuns(ui::Utf8::Decode(c.text), c.rtl);
        EXPECT_EQ(Join(runs), c.visual) << c.text;
        ASSERT_EQ(runs.size(), c.levels.size()) << c.text;
        for (std::size_t i = 0; i < runs.size(); ++i) {
            EXPECT_EQ(runs[i].level, c.levels[i]) << c.text << " run " << i;
            EXPECT_EQ(runs[i].face, c.faces[i]) << c.text << " run " << i;
        }
    }
    EXPECT_TRUE(shaper.VisualRuns(U"", false).empty());
}

TEST_F(TextShaperTest, PersianLettersJoinWhenShaped) {
    render::TextStyle style;
    style.pixelSize = 32;
    style.rightToLeft = true;
    // Joined (initial, medial, final) forms are narrower than the letters standing alone.
    const std::u32string word = U"\u0633\u0644\u0627\u0645";
    int apart = 0;
    for (char32_t c : word) apart += shaper.MeasureLine(ui::Utf8::Encode(c), style);
    const int joined = shaper.MeasureLine(ui::Utf8::Encode(word), style);
    EXPECT_GT(joined, 0);
    EXPECT_LT(joined, apart);

    SDL_Surface* s = shaper.RenderLine(ui::Utf8::Encode(word), style);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->w, joined);
    EXPECT_EQ(s->h, shaper.LineHeight(style));
    SDL_FreeSurface(s);
    EXPECT_EQ(shaper.RenderLine("", style), nullptr);
}

TEST_F(TextShaperTest, WrapsAtSpacesWithinTheWidth) {
    render::TextStyle style;
    style.pixelSize = 20;
    struct Case {
        std::string text;
        int width;
        std::size_t minLines;
    };
    const std::vector<Case> cases = {
        {"The hakem chooses the trump suit after the first five cards", 200, 3},
        {"\u062D\u0627\u06A9\u0645 \u0628\u0639\u062F \u0627\u0632 \u067E\u0646\u062C \u06A9\u0627\u0631\u062A "
         "\u0627\u0648\u0644 \u062D\u06A9\u0645 \u0631\u0627 \u0627\u0646\u062A\u062E\u0627\u0628 \u0645\u06CC "
         "\u06A9\u0646\u062F",
         120, 2},
        {"one\ntwo", 0, 2},
        {"short", 500, 1},
    };
    for (const auto& c : cases) {
        auto lines = shaper.WrapLines(c.text, style, c.width);
        EXPECT_GE(lines.size(), c.minLines) << c.text;
        std::string joined;
        for (auto& l : lines) {
            if (c.width > 0) {
                EXPECT_LE(shaper.MeasureLine(l, style), c.width) << l;
            }
            joined += (joined.empty() ? "" : (c.width > 0 ? " " : "\n")) + l;
        }
        EXPECT_EQ(joined, c.text);
    }
    // A word wider than the limit stands alone rather than being lost.
    auto lines = shaper.WrapLines("a Supercalifragilistic b", style, 40);
    EXPECT_EQ(lines, (std::vector<std::string>{"a", "Supercalifragilistic", "b"}));
}

}  // namespace
