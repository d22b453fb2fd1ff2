// Flag emoji to glyphs over clan names and chat texts: lone flags, runs of flags whose regional
// indicators pair up across their boundary, the tag-sequence and pirate flags, other scripts
// around them, and sequences that are broken or cut short.
#include <gtest/gtest.h>

#include <string>

#include "economy/CountryFlagMapper.h"

namespace {

// Regional indicator of a letter, a glyph of the font's private range.
std::string RI(char c) {
    const char32_t cp = 0x1F1E6 + (c - 'A');
    return {static_cast<char>(0xF0), static_cast<char>(0x80 | ((cp >> 12) & 0x3F)),
            static_cast<char>(0x80 | ((cp >> 6) & 0x3F)), static_cast<char>(0x80 | (cp & 0x3F))};
}
std::string Flag(const char* code) { return RI(code[0]) + RI(code[1]); }
std::string Glyph(char32_t cp) {
    return {static_cast<char>(0xE0 | (cp >> 12)), static_cast<char>(0x80 | ((cp >> 6) & 0x3F)),
            static_cast<char>(0x80 | (cp & 0x3F))};
}
const std::string kBlackFlag = "\U0001F3F4";
const std::string kCancelTag = "\U000E007F";
std::string Tags(const char* code) {
    std::string out;
    for (const char* c = code; *c; ++c) {
        const char32_t cp = 0xE0000 + static_cast<unsigned char>(*c);
        out += {static_cast<char>(0xF3), static_cast<char>(0x80 | ((cp >> 12) & 0x3F)),
                static_cast<char>(0x80 | ((cp >> 6) & 0x3F)), static_cast<char>(0x80 | (cp & 0x3F))};
    }
    return out;
}
const std::string kPirate = "\U0001F3F4\u200D\u2620\uFE0F";

struct Case {
    const char* what;
    std::string in;
    std::string out;
};

TEST(CountryFlagMapper, FixFlagsOverClanNamesAndChatTexts) {
    const Case cases[] = {
        {"empty", "", ""},
        {"no flags", "Lions of Tehran", "Lions of Tehran"},
        {"Persian without flags", "شیرهای تهران", "شیرهای تهران"},
        {"a lone flag", Flag("IR"), Glyph(0xE06B)},
        {"first and last rows", Flag("AF") + Flag("CN"), Glyph(0xE001) + Glyph(0xE102)},
        {"around the skipped code points", Flag("BO") + " " + Flag("BA") + " " + Flag("GB") + " " + Flag("US"),
         Glyph(0xE01B) + " " + Glyph(0xE01D) + " " + Glyph(0xE0EF) + " " + Glyph(0xE0F1)},
        // B A G B: "AG" stands before "BA" and "GB" and takes the pair across the boundary.
        {"BA then GB", Flag("BA") + Flag("GB"), RI('B') + Glyph(0xE00A) + RI('B')},
        {"a clan name in Persian with its flag", "شیرها " + Flag("IR"), "شیرها " + Glyph(0xE06B)},
        {"mixed scripts and an emoji", "GG " + Flag("DE") + " خوب بود 😀", "GG " + Glyph(0xE056) + " خوب بود 😀"},
        {"the same flag three times", Flag("IR") + Flag("IR") + Flag("IR"), Glyph(0xE06B) + Glyph(0xE06B) + Glyph(0xE06B)},
        // U S A E: "SA" comes before "US" and "AE" in the table and takes the middle pair.
        {"US then AE", Flag("US") + Flag("AE"), RI('U') + Glyph(0xE0BE) + RI('E')},
        {"England", kBlackFlag + Tags("gbeng") + kCancelTag, Glyph(0xE0FD)},
        {"Scotland and Wales", kBlackFlag + Tags("gbsct") + kCancelTag + kBlackFlag + Tags("gbwls") + kCancelTag,
         Glyph(0xE0FE) + Glyph(0xE0FF)},
        {"pirate flag", "arr " + kPirate, "arr " + Glyph(0xE100)},
        {"a lone regional indicator", "x" + RI('I') + "y", "x" + RI('I') + "y"},
        {"an odd run: the last indicator stays", Flag("IR") + RI('Q'), Glyph(0xE06B) + RI('Q')},
        {"a tag sequence without its cancel tag", kBlackFlag + Tags("gbeng"), kBlackFlag + Tags("gbeng")},
        {"an unknown subdivision", kBlackFlag + Tags("usca") + kCancelTag, kBlackFlag + Tags("usca") + kCancelTag},
        {"pirate flag without its variation selector", "\U0001F3F4\u200D\u2620", "\U0001F3F4\u200D\u2620"},
        {"a pair no region has", RI('Z') + RI('Z'), RI('Z') + RI('Z')},
        // A regional indicator cut short before a whole flag: the bytes stay, the flag is replaced.
        {"a cut sequence before a flag", std::string("\xF0\x9F\x87") + Flag("IR"), std::string("\xF0\x9F\x87") + Glyph(0xE06B)},
        {"a glyph already in the text", Glyph(0xE06B) + Flag("IR"), Glyph(0xE06B) + Glyph(0xE06B)},
    };
    for (const auto& c : cases) EXPECT_EQ(CountryFlagMapper::FixFlags(c.in), c.out) << c.what;
}

TEST(CountryFlagMapper, TheTableRunsInItsOrderOverThePrivateRange) {
    const auto& map = CountryFlagMapper::FlagMap();
    ASSERT_EQ(map.size(), 255u);
    const std::pair<std::string, std::string> rows[] = {
        {Flag("AF"), Glyph(0xE001)}, {Flag("BO"), Glyph(0xE01B)}, {Flag("BA"), Glyph(0xE01D)},
        {Flag("SA"), Glyph(0xE0BE)}, {Flag("GB"), Glyph(0xE0EF)}, {Flag("US"), Glyph(0xE0F1)},
        {kBlackFlag + Tags("gbeng") + kCancelTag, Glyph(0xE0FD)},  {kPirate, Glyph(0xE100)},
        {Flag("CN"), Glyph(0xE102)},
    };
    for (const auto& [flag, glyph] : rows) {
        bool found = false;
        for (const auto& [k, v] : map)
            if (k == flag) {
                EXPECT_EQ(v, glyph);
                found = true;
            }
        EXPECT_TRUE(found);
    }
    for (const auto& [k, v] : map) {
        EXPECT_NE(v, Glyph(0xE01C));
        EXPECT_NE(v, Glyph(0xE0F0));
        EXPECT_NE(v, Glyph(0xE101));
    }
}

}  // namespace
