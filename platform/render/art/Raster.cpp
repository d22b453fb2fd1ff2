/*
 * Draws smooth-edged shapes and blends pictures in software on 32-bit ARGB surfaces. The shape
 * functions measure the signed distance from a pixel's centre to the outline, turn it into a
 * coverage from 0 to 1 and pass that to Plot, which mixes the colour with what is already there.
 * Circles are rounded boxes with full radius, and lines are thin polygons. Drawing targets must be
 * ARGB8888 with straight alpha, as NewSurface makes them; Blend converts a source in another
 * format, and PixelAt reads through the surface's own format.
 */
#include "platform/render/art/Raster.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/engine/Log.h"

namespace render {

namespace {

float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

// Signed distance from p to a rounded box centred at the origin with half sizes (hx, hy).
float RoundBoxDistance(float px, float py, float hx, float hy, float r) {
    // Taking absolute values folds the four quarters into one, and q is measured from the centre
    // of the corner arc. For half sizes 10 x 10 and r = 4, the point (10, 0) gives q = (4, -6) and
    // 4 + 0 - 4 = 0, on the outline; the centre gives 0 - 6 - 4 = -10, so inside is negative.
    float qx = std::fabs(px) - (hx - r), qy = std::fabs(py) - (hy - r);
    float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - r;
}

// The pitch counts bytes and may include padding, so the row offset is added before the cast to
// pixels.
Uint32* Row(SDL_Surface* s, int y) { return reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch); }

}  // namespace

// Sizes below 1 become 1, so an empty request still gives a surface. The result starts fully
// transparent and belongs to the caller; it is null after a logged failure.
SDL_Surface* Raster::NewSurface(int w, int h) {
    w = std::max(w, 1);
    h = std::max(h, 1);
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!s) {
        engine::Debug::LogError(std::string("render: cannot make a surface: ") + SDL_GetError());
        return nullptr;
    }
    SDL_FillRect(s, nullptr, 0);
    return s;
}

// Pixels outside the surface are ignored, so callers may draw across its edges. The surface itself
// must not be null here.
void Raster::Plot(SDL_Surface* s, int x, int y, engine::Color c, float coverage) {
    if (x < 0 || y < 0 || x >= s->w || y >= s->h) return;
    float a = Clamp01(c.a * coverage);
    if (a <= 0) return;
    Uint32& px = Row(s, y)[x];
    float da = ((px >> 24) & 0xFF) / 255.0f;
    float dr = ((px >> 16) & 0xFF) / 255.0f, dg = ((px >> 8) & 0xFF) / 255.0f, db = (px & 0xFF) / 255.0f;
    // Straight (not premultiplied) alpha "over".
    float oa = a + da * (1 - a);
    // Dividing by the resulting alpha takes the weighting out again: half-opaque red over an empty
    // pixel stays full red at alpha 0.5 instead of turning dark.
    float r = oa > 0 ? (c.r * a + dr * da * (1 - a)) / oa : 0;
    float g = oa > 0 ? (c.g * a + dg * da * (1 - a)) / oa : 0;
    float b = oa > 0 ? (c.b * a + db * da * (1 - a)) / oa : 0;
    auto u8 = [](float v) { return static_cast<Uint32>(std::lround(Clamp01(v) * 255)); };
    px = (u8(oa) << 24) | (u8(r) << 16) | (u8(g) << 8) | u8(b);
}

void Raster::FillRoundRect(SDL_Surface* s, float x, float y, float w, float h, float radius, engine::Color c) {
    if (!s || w <= 0 || h <= 0) return;
    float hx = w / 2, hy = h / 2, r = std::clamp(radius, 0.0f, std::min(hx, hy));
    float cx = x + hx, cy = y + hy;
    int x0 = std::max(0, static_cast<int>(std::floor(x))), x1 = std::min(s->w, static_cast<int>(std::ceil(x + w)));
    int y0 = std::max(0, static_cast<int>(std::floor(y))), y1 = std::min(s->h, static_cast<int>(std::ceil(y + h)));
    for (int py = y0; py < y1; ++py)
        for (int px = x0; px < x1; ++px) {
            float d = RoundBoxDistance(px + 0.5f - cx, py + 0.5f - cy, hx, hy, r);
            // Coverage is 1 from half a pixel inside, 0.5 on the outline and 0 from half a pixel
            // outside, which fades the edge over one pixel.
            Plot(s, px, py, c, Clamp01(0.5f - d));
        }
}

void Raster::StrokeRoundRect(SDL_Surface* s, float x, float y, float w, float h, float radius, float width,
                             engine::Color c) {
    if (!s || w <= 0 || h <= 0) return;
    float hx = w / 2, hy = h / 2, r = std::clamp(radius, 0.0f, std::min(hx, hy));
    float cx = x + hx, cy = y + hy;
    int x0 = std::max(0, static_cast<int>(std::floor(x - 1))), x1 = std::min(s->w, static_cast<int>(std::ceil(x + w + 1)));
    int y0 = std::max(0, static_cast<int>(std::floor(y - 1))), y1 = std::min(s->h, static_cast<int>(std::ceil(y + h + 1)));
    for (int py = y0; py < y1; ++py)
        for (int px = x0; px < x1; ++px) {
            // Band of the given width just inside the outline.
            float d = RoundBoxDistance(px + 0.5f - cx, py + 0.5f - cy, hx, hy, r);
            // The first factor fades at the outline, the second at the given width inside it. For
            // width 3, d = -1.5 gives 1, d = -3 gives 0.5 and d = -5 gives 0.
            float cov = Clamp01(0.5f - d) * Clamp01(0.5f + d + width);
            Plot(s, px, py, c, cov);
        }
}

void Raster::FillCircle(SDL_Surface* s, float cx, float cy, float r, engine::Color c) {
    FillRoundRect(s, cx - r, cy - r, 2 * r, 2 * r, r, c);
}

void Raster::StrokeCircle(SDL_Surface* s, float cx, float cy, float r, float width, engine::Color c) {
    StrokeRoundRect(s, cx - r, cy - r, 2 * r, 2 * r, r, width, c);
}

// The outline must be convex, because a pixel counts as inside when it is on the inner side of all
// edges. Either winding works; fewer than three points draw nothing.
void Raster::FillPolygon(SDL_Surface* s, const engine::Vec2* pts, int n, engine::Color c) {
    if (!s || n < 3) return;
    float minx = pts[0].x, maxx = pts[0].x, miny = pts[0].y, maxy = pts[0].y;
    for (int i = 1; i < n; ++i) {
        minx = std::min(minx, pts[i].x);
        maxx = std::max(maxx, pts[i].x);
        miny = std::min(miny, pts[i].y);
        maxy = std::max(maxy, pts[i].y);
    }
    // Orientation, so the edge distances are signed the same way for either winding.
    float area = 0;
    for (int i = 0; i < n; ++i) {
        auto a = pts[i], b = pts[(i + 1) % n];
        area += a.x * b.y - b.x * a.y;
    }
    float sign = area >= 0 ? 1.0f : -1.0f;
    int x0 = std::max(0, static_cast<int>(std::floor(minx))), x1 = std::min(s->w, static_cast<int>(std::ceil(maxx)) + 1);
    int y0 = std::max(0, static_cast<int>(std::floor(miny))), y1 = std::min(s->h, static_cast<int>(std::ceil(maxy)) + 1);
    for (int py = y0; py < y1; ++py)
        for (int px = x0; px < x1; ++px) {
            float fx = px + 0.5f, fy = py + 0.5f, inside = 1e9f;
            for (int i = 0; i < n; ++i) {
                auto a = pts[i], b = pts[(i + 1) % n];
                float ex = b.x - a.x, ey = b.y - a.y, len = std::sqrt(ex * ex + ey * ey);
                // Repeated points make an edge without length, which has no direction and would
                // divide by zero.
                if (len <= 0) continue;
                // The cross product over the edge length is the distance to the edge's line,
                // positive inside. In a square from (0, 0) to (10, 10), the point (2.5, 0.5) is
                // 0.5 from its nearest edge, so it gets full coverage.
                float d = sign * (ex * (fy - a.y) - ey * (fx - a.x)) / len;
                inside = std::min(inside, d);
            }
            Plot(s, px, py, c, Clamp01(inside + 0.5f));
        }
}

// Blends over the existing pixels, so transparent colours let them show through. The last row gets
// exactly the bottom colour: three rows use 0, 0.5 and 1, while a single row uses the top colour.
void Raster::FillLinearGradient(SDL_Surface* s, engine::Color top, engine::Color bottom) {
    if (!s) return;
    for (int y = 0; y < s->h; ++y) {
        engine::Color c = engine::Color::Lerp(top, bottom, s->h > 1 ? static_cast<float>(y) / (s->h - 1) : 0);
        for (int x = 0; x < s->w; ++x) Plot(s, x, y, c, 1);
    }
}

// Darkness grows with the square of the distance from the centre: strength 0.4 gives 0.1 halfway
// to a corner.
void Raster::Vignette(SDL_Surface* s, float strength) {
    if (!s) return;
    float cx = s->w / 2.0f, cy = s->h / 2.0f, maxd = std::sqrt(cx * cx + cy * cy);
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x) {
            float dx = x - cx, dy = y - cy, d = std::sqrt(dx * dx + dy * dy) / maxd;
            Plot(s, x, y, engine::Color(0, 0, 0, 1), strength * d * d);
        }
}

// Scales the alpha already there and leaves the colours alone. Mask after painting, since a later
// Plot on a cut corner would make it visible again.
void Raster::MaskRoundRect(SDL_Surface* s, float radius) {
    if (!s) return;
    float hx = s->w / 2.0f, hy = s->h / 2.0f, r = std::clamp(radius, 0.0f, std::min(hx, hy));
    for (int y = 0; y < s->h; ++y) {
        Uint32* row = Row(s, y);
        for (int x = 0; x < s->w; ++x) {
            float cov = Clamp01(0.5f - RoundBoxDistance(x + 0.5f - hx, y + 0.5f - hy, hx, hy, r));
            Uint32 a = (row[x] >> 24) & 0xFF;
            a = static_cast<Uint32>(std::lround(a * cov));
            row[x] = (row[x] & 0x00FFFFFF) | (a << 24);
        }
    }
}

void Raster::Line(SDL_Surface* s, engine::Vec2 a, engine::Vec2 b, float width, engine::Color c) {
    float dx = b.x - a.x, dy = b.y - a.y, len = std::sqrt(dx * dx + dy * dy);
    if (len <= 0) return;
    // Half the width, at right angles to the line. From (0, 0) to (10, 0) with width 2 this is (0,
    // 1), so the quad spans y from -1 to 1 and ends flat at both points.
    float nx = -dy / len * width / 2, ny = dx / len * width / 2;
    engine::Vec2 quad[4] = {{a.x + nx, a.y + ny}, {b.x + nx, b.y + ny}, {b.x - nx, b.y - ny}, {a.x - nx, a.y - ny}};
    FillPolygon(s, quad, 4, c);
}

void Raster::Blend(SDL_Surface* dst, SDL_Surface* src, int x, int y, engine::Color tint, bool rotate180) {
    if (!dst || !src) return;
    SDL_Surface* conv = src;
    if (src->format->format != SDL_PIXELFORMAT_ARGB8888) {
        conv = SDL_ConvertSurfaceFormat(src, SDL_PIXELFORMAT_ARGB8888, 0);
        if (!conv) return;
    }
    SDL_LockSurface(conv);
    for (int sy = 0; sy < conv->h; ++sy) {
        const Uint32* row = Row(conv, sy);
        for (int sx = 0; sx < conv->w; ++sx) {
            Uint32 p = row[sx];
            float a = ((p >> 24) & 0xFF) / 255.0f;
            if (a <= 0) continue;
            // The tint's alpha travels in the colour and the source's as coverage, and Plot
            // multiplies them: 0.5 and 0.5 cover a quarter.
            engine::Color c(((p >> 16) & 0xFF) / 255.0f * tint.r, ((p >> 8) & 0xFF) / 255.0f * tint.g,
                            (p & 0xFF) / 255.0f * tint.b, tint.a);
            // Turning mirrors both axes within the same target area: at x = 5 and width 10, source
            // column 0 lands on 14.
            int tx = rotate180 ? x + conv->w - 1 - sx : x + sx;
            int ty = rotate180 ? y + conv->h - 1 - sy : y + sy;
            Plot(dst, tx, ty, c, a);
        }
    }
    SDL_UnlockSurface(conv);
    // Frees the converted copy if one was made; src stays with the caller.
    if (conv != src) SDL_FreeSurface(conv);
}

engine::Color Raster::PixelAt(SDL_Surface* s, int x, int y) {
    if (!s || x < 0 || y < 0 || x >= s->w || y >= s->h) return engine::Color::clear();
    Uint8 r, g, b, a;
    SDL_LockSurface(s);
    Uint32 p = 0;
    const Uint8* base = static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * s->format->BytesPerPixel;
    // Copies no more than the pixel's own bytes, so narrower formats do not pick up the next pixel
    // or run past the last one.
    std::memcpy(&p, base, std::min<int>(4, s->format->BytesPerPixel));
    SDL_UnlockSurface(s);
    SDL_GetRGBA(p, s->format, &r, &g, &b, &a);
    return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
}

}  // namespace render
