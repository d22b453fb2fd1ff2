#pragma once
// Drawing on 32-bit ARGB software surfaces: anti-aliased shapes by coverage, and blending of one
// surface onto another. The procedural pictures (cards, backs, badges) are made with it.
#include <SDL.h>

#include "platform/engine/Math.h"

namespace render {

class Raster {
public:
    // A new transparent ARGB8888 surface (null on failure, logged).
    static SDL_Surface* NewSurface(int w, int h);

    // Rounded rectangle [x, x+w) x [y, y+h) in pixels, y down; radius clamped to half the side.
    static void FillRoundRect(SDL_Surface* s, float x, float y, float w, float h, float radius, engine::Color c);
    static void StrokeRoundRect(SDL_Surface* s, float x, float y, float w, float h, float radius, float width,
                                engine::Color c);
    static void FillCircle(SDL_Surface* s, float cx, float cy, float r, engine::Color c);
    static void StrokeCircle(SDL_Surface* s, float cx, float cy, float r, float width, engine::Color c);
    // Convex polygon given by its corners in order.
    static void FillPolygon(SDL_Surface* s, const engine::Vec2* pts, int n, engine::Color c);
    static void FillLinearGradient(SDL_Surface* s, engine::Color top, engine::Color bottom);
    // Darkens towards the corners by up to strength (0..1).
    static void Vignette(SDL_Surface* s, float strength);
    // Multiplies the alpha by the coverage of a rounded rectangle filling the whole surface.
    static void MaskRoundRect(SDL_Surface* s, float radius);
    // A straight line of the given width.
    static void Line(SDL_Surface* s, engine::Vec2 a, engine::Vec2 b, float width, engine::Color c);

    // Alpha-blends src onto dst with its top-left corner at (x, y), optionally turned by 180 degrees,
    // tinted by colour (src is expected white where it should take the tint).
    static void Blend(SDL_Surface* dst, SDL_Surface* src, int x, int y, engine::Color tint, bool rotate180 = false);

    // Reads one pixel as a colour (tests and checks).
    static engine::Color PixelAt(SDL_Surface* s, int x, int y);

private:
    // Blends colour c with the given coverage (0..1) into pixel (x, y).
    static void Plot(SDL_Surface* s, int x, int y, engine::Color c, float coverage);
};

}  // namespace render
