/*
 * Paints the picture for a sprite name onto a new software surface whose pixel size the caller
 * chooses. Draw parses the name, makes and locks the surface and passes it to the painter for that
 * kind, which works from back to front with Raster shapes and with signs placed by Write, so later
 * calls cover earlier ones. Shapes are sized as fractions of the surface's width and height, which
 * keeps the proportions at any resolution, while outlines have a minimum width in pixels. Colours
 * come from tables by number, or from a hash of the name for plain tiles.
 */
#include "platform/render/art/SpriteArt.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "platform/render/art/Raster.h"

namespace render {

namespace {

using engine::Color;
using engine::Vec2;

const Color kInk{0.10f, 0.10f, 0.12f, 1};
const Color kRed{0.80f, 0.08f, 0.10f, 1};

// Accent of each face set (court frames and the edge), repeating for higher numbers.
const Color kFaceAccents[] = {
    {0.15f, 0.30f, 0.65f, 1}, {0.70f, 0.15f, 0.15f, 1}, {0.10f, 0.50f, 0.30f, 1}, {0.55f, 0.25f, 0.65f, 1},
    {0.80f, 0.55f, 0.10f, 1}, {0.10f, 0.55f, 0.60f, 1}, {0.35f, 0.35f, 0.40f, 1}, {0.60f, 0.35f, 0.15f, 1},
    {0.85f, 0.30f, 0.50f, 1}, {0.20f, 0.20f, 0.45f, 1}, {0.45f, 0.55f, 0.10f, 1}, {0.75f, 0.60f, 0.20f, 1},
};
// Main colour of the card backs.
const Color kBackColors[] = {
    {0.65f, 0.10f, 0.12f, 1}, {0.10f, 0.20f, 0.50f, 1}, {0.08f, 0.40f, 0.20f, 1}, {0.40f, 0.15f, 0.50f, 1},
    {0.05f, 0.45f, 0.50f, 1}, {0.80f, 0.40f, 0.05f, 1}, {0.12f, 0.12f, 0.14f, 1}, {0.45f, 0.25f, 0.10f, 1},
    {0.15f, 0.35f, 0.75f, 1}, {0.70f, 0.15f, 0.40f, 1}, {0.30f, 0.45f, 0.10f, 1}, {0.50f, 0.50f, 0.55f, 1},
    {0.70f, 0.55f, 0.10f, 1},
};
// Table felts.
const Color kFelts[] = {
    {0.05f, 0.40f, 0.18f, 1}, {0.06f, 0.22f, 0.45f, 1}, {0.45f, 0.08f, 0.10f, 1}, {0.30f, 0.12f, 0.40f, 1},
    {0.04f, 0.35f, 0.38f, 1}, {0.35f, 0.22f, 0.10f, 1}, {0.15f, 0.15f, 0.18f, 1}, {0.10f, 0.30f, 0.10f, 1},
    {0.40f, 0.30f, 0.05f, 1}, {0.08f, 0.12f, 0.30f, 1},
};
// Tier gems: Diamond, Ruby, Emerald, Amethyst, Turquoise, Lapis, Peridot, Amber, Hematite.
const Color kTierColors[] = {
    {0.80f, 0.92f, 1.00f, 1}, {0.85f, 0.10f, 0.25f, 1}, {0.10f, 0.70f, 0.35f, 1},
    {0.60f, 0.35f, 0.85f, 1}, {0.25f, 0.85f, 0.80f, 1}, {0.15f, 0.30f, 0.75f, 1},
    {0.65f, 0.85f, 0.20f, 1}, {1.00f, 0.65f, 0.10f, 1}, {0.35f, 0.35f, 0.38f, 1},
};
// Rank badges from bronze through silver and gold to gems.
const Color kRankColors[] = {
    {0.75f, 0.45f, 0.20f, 1}, {0.70f, 0.72f, 0.75f, 1}, {0.95f, 0.78f, 0.10f, 1}, {0.25f, 0.75f, 0.40f, 1},
    {0.25f, 0.55f, 0.95f, 1}, {0.55f, 0.35f, 0.90f, 1}, {0.90f, 0.30f, 0.65f, 1}, {0.85f, 0.15f, 0.20f, 1},
    {0.20f, 0.85f, 0.85f, 1}, {0.95f, 0.95f, 0.98f, 1},
};

// The index wraps round the table, so a high number from a sprite name stays inside it: with the
// ten felts, 23 gives entry 3. N comes from the array itself, so adding a colour to a table also
// changes what the numbers past its end show.
template <class T, std::size_t N>
const T& Pick(const T (&arr)[N], int i) {
    return arr[static_cast<std::size_t>(std::abs(i)) % N];
}

Color Mix(Color a, Color b, float t) { return Color::Lerp(a, b, t); }
Color Lighter(Color c, float t) { return Mix(c, Color::white(), t); }
Color Darker(Color c, float t) { return Mix(c, Color::black(), t); }

// Ranks count from 0 for the two to 12 for the ace, so index 8 is "10" and 9 is the jack. CardFace
// tests for 9 and 12 by number and depends on this order.
const char* RankLabel(int rank) {
    static const char* labels[] = {"2", "3", "4", "5", "6", "7", "8", "9", "10", "J", "Q", "K", "A"};
    return rank >= 0 && rank < 13 ? labels[rank] : "?";
}
// Spades, Diamonds, Clubs, Hearts.
const char* SuitGlyph(int suit) {
    // The mask keeps the index within the four signs. CardFace prints suits 1 and 3 in red, so
    // reordering the signs means changing that test too.
    static const char* glyphs[] = {"\u2660", "\u2666", "\u2663", "\u2665"};
    return glyphs[suit & 3];
}

}  // namespace

Color SpriteArt::TileColor(const std::string& name) {
    // Equal names hash alike within one run, but the standard doesn't promise the same value from
    // another library, so the colours shouldn't be stored or compared between builds.
    std::size_t h = std::hash<std::string>{}(name);
    float hue = static_cast<float>(h % 360);
    // A muted colour from the hue.
    auto f = [&](float n) {
        // This is the usual hue to RGB formula with the offsets 5, 3 and 1 for red, green and
        // blue, giving channels between 0.25 and 0.55. For hue 0, red has k = 5 and 4 - k = -1, so
        // nothing is taken off and it stays at 0.55; green (k = 3) and blue (k = 1) both lose the
        // full 0.30, which makes a dull red.
        float k = std::fmod(n + hue / 60.0f, 6.0f);
        return 0.55f - 0.30f * std::max(0.0f, std::min({k, 4 - k, 1.0f}));
    };
    return {f(5), f(3), f(1), 1};
}

void SpriteArt::Write(SDL_Surface* s, const std::string& utf8, float cx, float cy, int px, Color c, bool bold,
                      bool rotate180) {
    // Tiny text is left out. A card 26 pixels high asks for int(3.9) = 3 for its corner rank and
    // gets none, while the big sign in the middle is still drawn.
    if (px < 4) return;
    TextStyle style;
    style.pixelSize = px;
    style.bold = bold;
    SDL_Surface* t = text_.RenderLine(utf8, style);
    if (!t) return;
    // Blend wants the top-left corner, so half the text's size comes off the centre before
    // rounding: a text 21 wide centred on 50 starts at lround(39.5) = 40. The style carries no
    // colour here; the ink is applied as the tint.
    Raster::Blend(s, t, static_cast<int>(std::lround(cx - t->w / 2.0f)), static_cast<int>(std::lround(cy - t->h / 2.0f)),
                  c, rotate180);
    SDL_FreeSurface(t);
}

// Null comes back for an empty name or when the surface can't be made. Otherwise the surface is
// returned unlocked.
SDL_Surface* SpriteArt::Draw(const std::string& name, int w, int h) {
    SpriteName n = SpriteName::Parse(name);
    if (n.kind == SpriteName::Kind::None) return nullptr;
    SDL_Surface* s = Raster::NewSurface(w, h);
    if (!s) return nullptr;
    // The lock is held while the painter runs, and painters must return normally so that the
    // unlock below is reached. SDL's own blits must not be used on a locked surface.
    SDL_LockSurface(s);
    switch (n.kind) {
        case SpriteName::Kind::CardFront:
            // The parser checks just that the number isn't negative, so bytes above 53 do arrive
            // here and get a plain tile instead of a card.
            if (n.index <= 53) CardFace(s, n.set, n.index);
            else Tile(s, name);
            break;
        case SpriteName::Kind::CardBack: CardBack(s, n.index); break;
        case SpriteName::Kind::Background: Background(s, n.index); break;
        case SpriteName::Kind::Rank: Badge(s, n.index, false); break;
        case SpriteName::Kind::Tier: Badge(s, n.index, true); break;
        case SpriteName::Kind::Picture: Picture(s, n.which); break;
        default:
            // Names the parser couldn't match land here as well, so "Rank/x" becomes a tile
            // coloured from its whole text.
            if (name == "Crown") Crown(s);
            else if (name == "Ring") Ring(s);
            else Tile(s, name);
            break;
    }
    SDL_UnlockSurface(s);
    return s;
}

// Lays down the sheet and the corner signs, then returns early for jokers, aces and court cards,
// so that just the ranks 0 to 8 reach the pip table at the end.
void SpriteArt::CardFace(SDL_Surface* s, int set, int cardByte) {
    const float w = static_cast<float>(s->w), h = static_cast<float>(s->h);
    const float radius = std::min(w, h) * 0.08f;
    const Color accent = Pick(kFaceAccents, set);
    Raster::FillRoundRect(s, 0, 0, w, h, radius, Mix(Color(1, 1, 0.98f, 1), accent, 0.03f));
    Raster::StrokeRoundRect(s, 0, 0, w, h, radius, std::max(1.0f, w * 0.012f), Mix(Color::gray(), accent, 0.4f));

    const bool joker = cardByte >= 52;
    // The byte is rank * 4 + suit: 37 is rank 9 and suit 1, the jack of diamonds, and 50 is rank
    // 12 and suit 2, the ace of clubs. The jokers give rank 13, which goes unused because their
    // branch returns.
    const int rank = cardByte / 4, suit = cardByte % 4;
    const Color ink = joker ? (cardByte == 53 ? kRed : kInk) : (suit == 1 || suit == 3 ? kRed : kInk);
    const int cornerPx = static_cast<int>(h * 0.15f);
    const float cx = w * 0.13f, cy = h * 0.10f;

    if (joker) {
        Write(s, "\u2605", cx, cy, cornerPx, ink, false);
        Write(s, "\u2605", w - cx, h - cy, cornerPx, ink, false, true);
        Raster::StrokeRoundRect(s, w * 0.2f, h * 0.2f, w * 0.6f, h * 0.6f, w * 0.05f, std::max(1.0f, w * 0.015f), accent);
        Write(s, "\u2605", w / 2, h * 0.45f, static_cast<int>(h * 0.36f), ink, false);
        Write(s, "JOKER", w / 2, h * 0.70f, static_cast<int>(h * 0.085f), ink, true);
        return;
    }
    // Corner indexes: rank over suit, top left and (upside down) bottom right.
    const int suitPx = static_cast<int>(h * 0.12f);
    Write(s, RankLabel(rank), cx, cy, cornerPx, ink, true);
    Write(s, SuitGlyph(suit), cx, cy + h * 0.12f, suitPx, ink, false);
    // The opposite corner mirrors the centre and turns the signs by 180 degrees. The suit
    // therefore sits above the rank here, and the corners read the same from either end of the
    // card.
    Write(s, RankLabel(rank), w - cx, h - cy, cornerPx, ink, true, true);
    Write(s, SuitGlyph(suit), w - cx, h - cy - h * 0.12f, suitPx, ink, false, true);

    if (rank == 12) {  // Ace: one big sign
        Write(s, SuitGlyph(suit), w / 2, h / 2, static_cast<int>(h * 0.42f), ink, false);
        return;
    }
    if (rank >= 9) {  // Jack, Queen, King: a framed letter
        const float fx = w * 0.24f, fy = h * 0.19f, fw = w * 0.52f, fh = h * 0.62f;
        Raster::FillRoundRect(s, fx, fy, fw, fh, w * 0.04f, Lighter(accent, 0.85f));
        Raster::StrokeRoundRect(s, fx, fy, fw, fh, w * 0.04f, std::max(1.0f, w * 0.015f), accent);
        Write(s, RankLabel(rank), w / 2, h * 0.45f, static_cast<int>(h * 0.34f), ink, true);
        Write(s, SuitGlyph(suit), w / 2, h * 0.68f, static_cast<int>(h * 0.16f), ink, false);
        return;
    }
    // Number cards: the classic pip layout; pips in the lower half stand upside down.
    struct Pip {
        float x, y;
    };
    // Row r holds r + 2 pips, because rank 0 is the two. The nine rows cover ranks 0 to 8, and
    // higher ranks have returned above, so the lookup needs no range check. Coordinates run from 0
    // to 1 across the pip area, with y down.
    static const std::vector<std::vector<Pip>> layouts = {
        {{0.5f, 0}, {0.5f, 1}},
        {{0.5f, 0}, {0.5f, 0.5f}, {0.5f, 1}},
        {{0, 0}, {1, 0}, {0, 1}, {1, 1}},
        {{0, 0}, {1, 0}, {0.5f, 0.5f}, {0, 1}, {1, 1}},
        {{0, 0}, {1, 0}, {0, 0.5f}, {1, 0.5f}, {0, 1}, {1, 1}},
        {{0, 0}, {1, 0}, {0.5f, 0.25f}, {0, 0.5f}, {1, 0.5f}, {0, 1}, {1, 1}},
        {{0, 0}, {1, 0}, {0.5f, 0.25f}, {0, 0.5f}, {1, 0.5f}, {0.5f, 0.75f}, {0, 1}, {1, 1}},
        {{0, 0}, {1, 0}, {0, 1 / 3.0f}, {1, 1 / 3.0f}, {0.5f, 0.5f}, {0, 2 / 3.0f}, {1, 2 / 3.0f}, {0, 1}, {1, 1}},
        {{0, 0}, {1, 0}, {0.5f, 1 / 6.0f}, {0, 1 / 3.0f}, {1, 1 / 3.0f}, {0, 2 / 3.0f}, {1, 2 / 3.0f},
         {0.5f, 5 / 6.0f}, {0, 1}, {1, 1}},
    };
    const int pipPx = static_cast<int>(h * 0.15f);
    for (const Pip& p : layouts[static_cast<std::size_t>(rank)]) {
        // Fits the layout between 32% and 68% of the width and 22% and 78% of the height, clear of
        // the corner signs. On a card 350 high, a pip at y = 1/3 lands at 350 * (0.22 + 0.187),
        // about 142.
        float px = w * (0.32f + 0.36f * p.x), py = h * (0.22f + 0.56f * p.y);
        // The test is strict, so pips on the middle line stay upright.
        Write(s, SuitGlyph(suit), px, py, pipPx, ink, false, p.y > 0.5f);
    }
}

void SpriteArt::CardBack(SDL_Surface* s, int index) {
    const float w = static_cast<float>(s->w), h = static_cast<float>(s->h);
    const float radius = std::min(w, h) * 0.08f;
    const Color base = Pick(kBackColors, index);
    // Colours repeat after 13 backs, and index / 13 shifts the pattern so that repeats look
    // different: back 0 is a lattice, back 13 has the same colour but (13 + 1) % 3 = 2, rings.
    // Colour and pattern first coincide again at 39.
    const int pattern = (index + index / 13) % 3;
    Raster::FillRoundRect(s, 0, 0, w, h, radius, Color(0.97f, 0.97f, 0.95f, 1));
    Raster::StrokeRoundRect(s, 0, 0, w, h, radius, std::max(1.0f, w * 0.012f), Color(0.6f, 0.6f, 0.6f, 1));
    const float m = w * 0.07f;
    const float ix = m, iy = m, iw = w - 2 * m, ih = h - 2 * m;
    // The pattern is drawn on its own field, cut to the field's rounded shape, then laid in.
    SDL_Surface* field = Raster::NewSurface(static_cast<int>(iw), static_cast<int>(ih));
    // Without a field the back is still finished, with its frame, diamond and number but no
    // pattern.
    if (field) {
        const float fw = static_cast<float>(field->w), fh = static_cast<float>(field->h);
        // The radius is 0 because the mask below rounds the base and the pattern together.
        Raster::FillRoundRect(field, 0, 0, fw, fh, 0, base);
        const Color line = Lighter(base, 0.35f);
        const float lw = std::max(1.0f, w * 0.015f);
        if (pattern == 0) {  // lattice
            const float step = w * 0.12f;
            // The lines run at 45 degrees and move sideways by fh on their way down, so starting
            // at -fh lets them cover the lower left part of the field too.
            for (float t = -fh; t < fw + fh; t += step) {
                Raster::Line(field, {t, 0}, {t + fh, fh}, lw, line);
                Raster::Line(field, {t + fh, 0}, {t, fh}, lw, line);
            }
        } else if (pattern == 1) {  // stripes
            const float step = w * 0.09f;
            // A stripe starting at the bottom at fw or beyond leans right, out of the field, so
            // the loop can stop there.
            for (float t = -fh; t < fw; t += step) Raster::Line(field, {t, fh}, {t + fh, 0}, lw * 1.5f, line);
        } else {  // rings
            // The radii run up to the card's height so the rings get past the corners: on a 250 x
            // 350 card those are about 191 from the centre.
            for (float r = w * 0.08f; r < h; r += w * 0.1f) Raster::StrokeCircle(field, fw / 2, fh / 2, r, lw, line);
        }
        // Masking has to follow the pattern, since it scales the alpha already present; lines
        // drawn afterwards would show in the cut corners.
        Raster::MaskRoundRect(field, radius * 0.6f);
        Raster::Blend(s, field, static_cast<int>(ix), static_cast<int>(iy), Color::white());
        SDL_FreeSurface(field);
    }
    const float lw = std::max(1.0f, w * 0.015f);
    // Uses the same radius as the mask and comes after the blend, so the frame lies over the
    // field's edge.
    Raster::StrokeRoundRect(s, ix, iy, iw, ih, radius * 0.6f, lw, Darker(base, 0.3f));
    Vec2 diamond[4] = {{w / 2, h * 0.38f}, {w * 0.64f, h / 2}, {w / 2, h * 0.62f}, {w * 0.36f, h / 2}};
    Raster::FillPolygon(s, diamond, 4, Lighter(base, 0.75f));
    // Two digits at most are shown, to fit the diamond: back 105 reads "5".
    Write(s, std::to_string(index % 100), w / 2, h / 2, static_cast<int>(h * 0.07f), base, true);
}

void SpriteArt::Background(SDL_Surface* s, int index) {
    const Color felt = Pick(kFelts, index);
    Raster::FillLinearGradient(s, Lighter(felt, 0.12f), Darker(felt, 0.15f));
    // Darkening before the ring is drawn lets it act on the felt alone.
    Raster::Vignette(s, 0.45f);
    const float w = static_cast<float>(s->w), h = static_cast<float>(s->h);
    // A faint ring where the tricks are played.
    Raster::StrokeCircle(s, w / 2, h / 2, std::min(w, h) * 0.28f, std::max(1.0f, std::min(w, h) * 0.006f),
                         Color(1, 1, 1, 0.12f));
}

void SpriteArt::Badge(SDL_Surface* s, int index, bool tier) {
    const float w = static_cast<float>(s->w), h = static_cast<float>(s->h), r = std::min(w, h) * 0.46f;
    const float cx = w / 2, cy = h / 2;
    if (tier) {
        const Color gem = Pick(kTierColors, index);
        Vec2 hex[6];
        for (int i = 0; i < 6; ++i) {
            // Starting at 30 degrees with y down puts corner 1 at 90 degrees, straight below the
            // centre, and corner 4 at 270, straight above, so the gem stands on a point.
            float a = static_cast<float>(M_PI) / 3 * i + static_cast<float>(M_PI) / 6;
            hex[i] = {cx + r * std::cos(a), cy + r * std::sin(a)};
        }
        Raster::FillPolygon(s, hex, 6, Darker(gem, 0.25f));
        // Pulls the same corners towards the centre in place, leaving the darker shape as a rim.
        // On a 100 pixel badge the corner distance goes from 46 to about 33.
        for (auto& p : hex) p = {cx + (p.x - cx) * 0.72f, cy + (p.y - cy) * 0.72f};
        Raster::FillPolygon(s, hex, 6, gem);
        Vec2 shine[3] = {{cx - r * 0.35f, cy - r * 0.35f}, {cx + r * 0.1f, cy - r * 0.55f}, {cx - r * 0.05f, cy - r * 0.1f}};
        Raster::FillPolygon(s, shine, 3, Color(1, 1, 1, 0.45f));
        return;
    }
    const Color metal = Pick(kRankColors, index);
    Raster::FillCircle(s, cx, cy, r, Darker(metal, 0.3f));
    Raster::FillCircle(s, cx, cy, r * 0.84f, metal);
    // The number in the name counts from 0 and the badge from 1, so "Rank/0" shows 1. The colour
    // follows the uncounted-up index: "Rank/10" shows 11 on the first colour again.
    Write(s, std::to_string(index + 1), cx, cy, static_cast<int>(r * 1.0f), Color(1, 1, 1, 1), true);
}

// EmptySpot and Loading return early and Bot gets a robot's head. Other text, "Default" included,
// falls through to the plain person, so an unknown picture name still yields a portrait.
void SpriteArt::Picture(SDL_Surface* s, const std::string& which) {
    const float w = static_cast<float>(s->w), h = static_cast<float>(s->h), m = std::min(w, h);
    if (which == "EmptySpot") {
        Raster::FillRoundRect(s, 0, 0, w, h, m * 0.15f, Color(1, 1, 1, 0.15f));
        Raster::StrokeRoundRect(s, 0, 0, w, h, m * 0.15f, std::max(1.0f, m * 0.04f), Color(1, 1, 1, 0.6f));
        Write(s, "+", w / 2, h / 2, static_cast<int>(m * 0.6f), Color(1, 1, 1, 0.8f), true);
        return;
    }
    if (which == "Loading") {
        Raster::FillRoundRect(s, 0, 0, w, h, m * 0.15f, Color(0.85f, 0.85f, 0.87f, 1));
        Raster::StrokeCircle(s, w / 2, h / 2, m * 0.25f, std::max(1.0f, m * 0.06f), Color(0.6f, 0.6f, 0.65f, 1));
        return;
    }
    const bool bot = which == "Bot";
    const Color bg = bot ? Color(0.25f, 0.35f, 0.45f, 1) : Color(0.55f, 0.58f, 0.62f, 1);
    const Color fg = bot ? Color(0.75f, 0.85f, 0.95f, 1) : Color(0.90f, 0.91f, 0.93f, 1);
    Raster::FillRoundRect(s, 0, 0, w, h, m * 0.15f, bg);
    if (bot) {
        Raster::FillRoundRect(s, w * 0.25f, h * 0.28f, w * 0.5f, h * 0.42f, m * 0.08f, fg);
        // The eyes take the background colour, so they look like holes in the head.
        Raster::FillCircle(s, w * 0.39f, h * 0.46f, m * 0.06f, bg);
        Raster::FillCircle(s, w * 0.61f, h * 0.46f, m * 0.06f, bg);
        Raster::Line(s, {w / 2, h * 0.28f}, {w / 2, h * 0.16f}, std::max(1.0f, m * 0.04f), fg);
        Raster::FillCircle(s, w / 2, h * 0.15f, m * 0.05f, fg);
    } else {
        Raster::FillCircle(s, w / 2, h * 0.38f, m * 0.18f, fg);
        // The shoulders reach 62% + 50% = 112% of the height, past the lower edge, so the body
        // seems to continue below the picture.
        Raster::FillRoundRect(s, w * 0.22f, h * 0.62f, w * 0.56f, h * 0.5f, m * 0.25f, fg);
    }
}

// A white crown (the sprite's colour tints it): a band with three points and a jewel on each.
void SpriteArt::Crown(SDL_Surface* s) {
    const float w = static_cast<float>(s->w), h = static_cast<float>(s->h), m = std::min(w, h);
    const Color white(1, 1, 1, 1);
    // Three points on a band, each point a triangle of its own.
    const engine::Vec2 points[3][3] = {{{w * 0.06f, h * 0.60f}, {w * 0.06f, h * 0.28f}, {w * 0.38f, h * 0.60f}},
                                       {{w * 0.28f, h * 0.60f}, {w * 0.50f, h * 0.12f}, {w * 0.72f, h * 0.60f}},
                                       {{w * 0.62f, h * 0.60f}, {w * 0.94f, h * 0.28f}, {w * 0.94f, h * 0.60f}}};
    // Neighbouring triangles overlap by a tenth of the width (28% to 38% and 62% to 72%), and the
    // opaque white hides the joins.
    for (const auto& p : points) Raster::FillPolygon(s, p, 3, white);
    // Starts at 58%, slightly above the triangles' base at 60%, so no gap shows between the points
    // and the band.
    Raster::FillRoundRect(s, w * 0.06f, h * 0.58f, w * 0.88f, h * 0.34f, m * 0.04f, white);
    // Grey instead of white, so this strip remains a darker shade once the sprite is tinted.
    Raster::FillRoundRect(s, w * 0.06f, h * 0.76f, w * 0.88f, h * 0.16f, m * 0.04f, Color(0.8f, 0.8f, 0.8f, 1));
    Raster::FillCircle(s, w * 0.06f, h * 0.28f, m * 0.08f, white);
    Raster::FillCircle(s, w * 0.50f, h * 0.12f, m * 0.08f, white);
    Raster::FillCircle(s, w * 0.94f, h * 0.28f, m * 0.08f, white);
}

// A rounded frame with a soft edge, to ring a picture.
void SpriteArt::Ring(SDL_Surface* s) {
    const float w = static_cast<float>(s->w), h = static_cast<float>(s->h), m = std::min(w, h);
    const float line = std::max(2.0f, m * 0.07f);
    // The wide faint stroke goes first and the solid line over it. At 100 x 100 the line is 7, the
    // faint stroke 12.6 wide, and the solid frame is inset by 2.8. The middle stays transparent
    // for the picture.
    Raster::StrokeRoundRect(s, 0, 0, w, h, m * 0.16f, line * 1.8f, Color(1, 1, 1, 0.35f));
    Raster::StrokeRoundRect(s, line * 0.4f, line * 0.4f, w - line * 0.8f, h - line * 0.8f, m * 0.14f, line,
                            Color(1, 1, 1, 1));
}

// The outline is the fill colour darkened, so names that hash to the same hue give identical
// tiles.
void SpriteArt::Tile(SDL_Surface* s, const std::string& name) {
    const float w = static_cast<float>(s->w), h = static_cast<float>(s->h), m = std::min(w, h);
    const Color c = TileColor(name);
    Raster::FillRoundRect(s, 0, 0, w, h, m * 0.08f, c);
    Raster::StrokeRoundRect(s, 0, 0, w, h, m * 0.08f, std::max(1.0f, m * 0.02f), Darker(c, 0.35f));
}

}  // namespace render
