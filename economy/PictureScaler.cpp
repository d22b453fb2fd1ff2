/*
 * Shrinks or crops RGBA pictures by averaging and decodes picture files into the same texture
 * type. LoadFile produces a texture; FitWithin and CropSquare choose a source rectangle and an
 * output size and leave the pixel work to Resample. Those two return null for a null or invalid
 * picture, so the result of a failed load can be passed straight on.
 */
#include "economy/PictureScaler.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "platform/web/Texture.h"

namespace {
// Larger files are not pictures a player means to show as a 200-pixel portrait.
constexpr std::streamoff kMaxFileBytes = 40 * 1024 * 1024;
}  // namespace

// Output pixel x covers the source columns from x * w / outW up to the start of the next pixel's
// span, so a shrink leaves no gaps: w 5 to outW 2 gives columns 0-1 and 2-4. The caller keeps the
// rectangle inside src, and outW and outH above zero.
ui::TexturePtr PictureScaler::Resample(const ui::Texture& src, int x0, int y0, int w, int h, int outW, int outH) {
    auto out = std::make_shared<ui::Texture>();
    out->name = src.name;
    out->width = outW;
    out->height = outH;
    out->rgba.resize(static_cast<std::size_t>(outW) * outH * 4);
    for (int y = 0; y < outH; ++y) {
        // The max keeps at least one source row in the span when enlarging, so n is not zero in
        // the division below.
        const int sy0 = y0 + y * h / outH, sy1 = std::max(sy0 + 1, y0 + (y + 1) * h / outH);
        for (int x = 0; x < outW; ++x) {
            const int sx0 = x0 + x * w / outW, sx1 = std::max(sx0 + 1, x0 + (x + 1) * w / outW);
            std::uint64_t sum[4] = {0, 0, 0, 0};
            std::uint64_t n = 0;
            for (int sy = sy0; sy < sy1; ++sy)
                for (int sx = sx0; sx < sx1; ++sx, ++n) {
                    const std::size_t at = (static_cast<std::size_t>(sy) * src.width + sx) * 4;
                    for (int c = 0; c < 4; ++c) sum[c] += src.rgba[at + c];
                }
            const std::size_t to = (static_cast<std::size_t>(y) * outW + x) * 4;
            for (int c = 0; c < 4; ++c) out->rgba[to + c] = static_cast<std::uint8_t>(sum[c] / n);
        }
    }
    return out;
}

ui::TexturePtr PictureScaler::FitWithin(const ui::TexturePtr& picture, int maxSide) {
    if (!picture || !picture->valid()) return nullptr;
    const int longer = std::max(picture->width, picture->height);
    if (maxSide <= 0 || longer <= maxSide) return picture;
    // 4000 x 3000 with maxSide 1024 gives 1024 x 768. The product is taken in long long so that it
    // cannot overflow int, and a very thin side is held at 1 pixel.
    const int w = std::max(1, static_cast<int>(static_cast<long long>(picture->width) * maxSide / longer));
    const int h = std::max(1, static_cast<int>(static_cast<long long>(picture->height) * maxSide / longer));
    return Resample(*picture, 0, 0, picture->width, picture->height, w, h);
}

ui::TexturePtr PictureScaler::CropSquare(const ui::TexturePtr& picture, int side) {
    if (!picture || !picture->valid() || side <= 0) return nullptr;
    // 300 x 200 gives a 200 square starting at x 50, y 0. A square smaller than side is enlarged
    // by repeating pixels.
    const int square = std::min(picture->width, picture->height);
    return Resample(*picture, (picture->width - square) / 2, (picture->height - square) / 2, square, square, side, side);
}

ui::TexturePtr PictureScaler::LoadFile(const std::string& path, std::string& error) {
    // Opening at the end lets tellg report the size before a buffer is allocated; seekg then
    // rewinds for the read.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) {
        error = "cannot open the file";
        return nullptr;
    }
    const std::streamoff size = in.tellg();
    if (size <= 0 || size > kMaxFileBytes) {
        error = size <= 0 ? "the file is empty" : "the file is too large";
        return nullptr;
    }
    in.seekg(0);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    if (!in.read(reinterpret_cast<char*>(bytes.data()), size)) {
        error = "cannot read the file";
        return nullptr;
    }
    web::Texture decoded;
    if (!decoded.LoadImage(bytes)) {
        error = decoded.error().empty() ? "not a JPEG or PNG picture" : decoded.error();
        return nullptr;
    }
    auto t = std::make_shared<ui::Texture>();
    t->width = decoded.width();
    t->height = decoded.height();
    t->rgba = std::move(decoded.pixels());
    return t;
}
