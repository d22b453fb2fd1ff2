/*
 * Checks that web::Texture encodes and decodes pictures and that Base64 round-trips bytes and
 * refuses malformed text. JPEG input comes from the texture's own encoder, PNG input straight from
 * libpng, so PNG decoding is tested against an independent writer. Broken pictures are made by
 * cutting or patching good ones.
 */
#include <gtest/gtest.h>

#include <png.h>

#include <cstring>

#include "platform/web/Base64.h"
#include "platform/web/Texture.h"

namespace {

// Red grows from left to right and green from top to bottom, each from 0 to 255. Both sizes must
// be at least 2, since w - 1 and h - 1 are divisors. Alpha stays as the constructor set it.
web::Texture Gradient(int w, int h) {
    web::Texture t(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Rows are packed with 4 bytes per pixel: with w = 8, pixel x = 1, y = 2 starts at (2
            // * 8 + 1) * 4 = 68.
            auto* p = &t.pixels()[(std::size_t(y) * w + x) * 4];
            p[0] = std::uint8_t(x * 255 / (w - 1));
            p[1] = std::uint8_t(y * 255 / (h - 1));
            p[2] = 128;
        }
    return t;
}

std::vector<std::uint8_t> Png(int w, int h, std::uint8_t r, std::uint8_t a) {
    std::vector<std::uint8_t> rgba(std::size_t(w) * h * 4);
    for (std::size_t i = 0; i < rgba.size(); i += 4) {
        rgba[i] = r;
        rgba[i + 3] = a;
    }
    png_image image;
    // libpng's simplified API needs the struct zeroed and its version set before use.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = w;
    image.height = h;
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // With no buffer this call only reports the size needed; the second call writes the bytes. A
    // row stride of 0 means tightly packed rows.
    png_image_write_to_memory(&image, nullptr, &size, 0, rgba.data(), 0, nullptr);
    std::vector<std::uint8_t> out(size);
    png_image_write_to_memory(&image, out.data(), &size, 0, rgba.data(), 0, nullptr);
    out.resize(size);
    return out;
}

TEST(Texture, JpegRoundTripKeepsSizeAndColours) {
    auto src = Gradient(64, 32);
    auto jpg = src.EncodeToJPG();
    ASSERT_GT(jpg.size(), 100u);
    // FF D8 is the marker that opens a JPEG stream.
    EXPECT_EQ(jpg[0], 0xFF);
    EXPECT_EQ(jpg[1], 0xD8);
    EXPECT_LT(jpg.size(), src.EncodeToJPG(100).size());  // the default is the lossy 75

    web::Texture back;
    ASSERT_TRUE(back.LoadImage(jpg)) << back.error();
    ASSERT_EQ(back.width(), 64);
    ASSERT_EQ(back.height(), 32);
    // JPEG is lossy, so the test bounds the largest difference of a single channel instead of
    // asking for equality.
    int worst = 0;
    for (std::size_t i = 0; i < src.pixels().size(); ++i)
        worst = std::max(worst, std::abs(int(src.pixels()[i]) - int(back.pixels()[i])));
    EXPECT_LT(worst, 40);
    EXPECT_EQ(back.pixels()[3], 255);  // JPEG has no alpha: opaque
}

TEST(Texture, PngDecodesWithAlpha) {
    web::Texture t;
    ASSERT_TRUE(t.LoadImage(Png(5, 3, 10, 99))) << t.error();
    EXPECT_EQ(t.width(), 5);
    EXPECT_EQ(t.height(), 3);
    // Red must stay 10 beside an alpha of 99; premultiplied colour would give about 4.
    EXPECT_EQ(t.pixels()[0], 10);
    EXPECT_EQ(t.pixels()[3], 99);
}

TEST(Texture, BadPicturesLeaveTheTextureAsItWas) {
    auto good = Gradient(8, 8).EncodeToJPG();
    auto huge = good;
    // The SOF0 marker carries height and width: claim 60000 x 60000.
    for (std::size_t i = 0; i + 8 < huge.size(); ++i)
        if (huge[i] == 0xFF && huge[i + 1] == 0xC0) {
            // After the two marker bytes come two of length and one of precision, so height sits
            // at i + 5 and width at i + 7, high byte first: 0xEA60 is 60000.
            huge[i + 5] = 0xEA, huge[i + 6] = 0x60, huge[i + 7] = 0xEA, huge[i + 8] = 0x60;
            break;
        }
    auto png = Png(4, 4, 1, 1);
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
    };
    // A PNG's signature and IHDR chunk take 33 bytes, so 30 bytes end inside that chunk's
    // checksum.
    std::vector<Case> cases = {
        {"empty", {}},
        {"text", {'h', 'e', 'l', 'l', 'o'}},
        {"cut jpeg", std::vector<std::uint8_t>(good.begin(), good.begin() + 20)},
        {"huge jpeg", huge},
        {"cut png", std::vector<std::uint8_t>(png.begin(), png.begin() + 30)},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        web::Texture t(2, 2);
        EXPECT_FALSE(t.LoadImage(c.bytes));
        EXPECT_FALSE(t.error().empty());
        EXPECT_EQ(t.width(), 2);
        // 2 * 2 pixels of 4 bytes: the failed load has not resized the buffer.
        EXPECT_EQ(t.pixels().size(), 16u);
    }
    EXPECT_TRUE(web::Texture().EncodeToJPG().empty());
}

TEST(Base64, EncodesAndRefusesWhatIsNotBase64) {
    struct Case {
        std::string text;
        // No value means the text must be refused, which differs from the empty text, a valid
        // encoding of no bytes.
        std::optional<std::string> bytes;
    };
    // Line breaks inside the text are skipped. Padding may only complete the last group of four,
    // so "TQ=" is too short and "TQ=a" has data after the padding.
    std::vector<Case> cases = {
        {"", std::string()},      {"TWFu", std::string("Man")}, {"TWE=", std::string("Ma")},
        {"TQ==", std::string("M")}, {"TW\r\nFu", std::string("Man")}, {"TQ=", std::nullopt},
        {"T@==", std::nullopt},   {"=TQ=", std::nullopt},        {"TQ=a", std::nullopt},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto got = web::Base64::Decode(c.text);
        ASSERT_EQ(got.has_value(), c.bytes.has_value());
        if (got) {
            EXPECT_EQ(std::string(got->begin(), got->end()), *c.bytes);
        }
    }
    std::vector<std::uint8_t> all;
    // 256 bytes are 85 groups of three and one left over, so the round trip covers each byte value
    // and the "==" ending.
    for (int i = 0; i < 256; ++i) all.push_back(std::uint8_t(i));
    EXPECT_EQ(web::Base64::Decode(web::Base64::Encode(all)), all);
    EXPECT_EQ(web::Base64::Encode({'M', 'a'}), "TWE=");
}

}  // namespace
