/*
 * Turns a UTF-8 line of mixed Latin and Persian into pieces in screen order, then measures or
 * draws them side by side. VisualRuns splits a line by direction and face; MeasureLine and
 * RenderLine both build on it and call Prepare on a piece's font before using it. WrapLines breaks
 * text by measured width, and RenderBlock stacks the rendered lines. Returned surfaces belong to
 * the caller, and null means there was nothing to draw or no surface could be made.
 */
#include "platform/render/text/TextShaper.h"

#include <algorithm>

#include <fribidi.h>
#include <hb.h>

#include "platform/ui/widgets/RtlText.h"

namespace render {

namespace {

using Face = FontLibrary::Face;

hb_script_t ScriptOf(char32_t c) { return hb_unicode_script(hb_unicode_funcs_get_default(), c); }

// The first character with a script of its own decides; spaces, digits and signs are passed over.
// A run with none, such as "123", counts as Latin. The result is a four-letter code such as "Arab"
// or "Latn".
std::string ScriptTag(const std::u32string& text) {
    hb_script_t found = HB_SCRIPT_COMMON;
    for (char32_t c : text) {
        hb_script_t s = ScriptOf(c);
        if (s != HB_SCRIPT_COMMON && s != HB_SCRIPT_INHERITED && s != HB_SCRIPT_UNKNOWN) {
            found = s;
            break;
        }
    }
    if (found == HB_SCRIPT_COMMON) found = HB_SCRIPT_LATIN;
    char tag[5] = {};
    hb_tag_to_string(hb_script_to_iso15924_tag(found), tag);
    return std::string(tag, 4);
}

}  // namespace

// Arabic script takes the Persian face, and characters without a script of their own, such as a
// space, keep the previous one. If neither face has the glyph, the first choice stands. VisualRuns
// passes the result back in as previous, so a switch for one sign carries on to the neutrals after
// it.
Face TextShaper::FaceFor(char32_t c, Face previous, int size, bool bold) {
    hb_script_t s = ScriptOf(c);
    Face want = previous;
    if (s == HB_SCRIPT_ARABIC) want = Face::Persian;
    else if (s != HB_SCRIPT_COMMON && s != HB_SCRIPT_INHERITED) want = Face::Latin;
    // A neutral sign the chosen face lacks comes from the other one when that has it.
    TTF_Font* f = fonts_.Get(want, bold, size);
    if (f && !TTF_GlyphIsProvided32(f, c)) {
        Face other = want == Face::Latin ? Face::Persian : Face::Latin;
        if (TTF_Font* o = fonts_.Get(other, bold, size); o && TTF_GlyphIsProvided32(o, c)) return other;
    }
    return want;
}

std::vector<TextShaper::Run> TextShaper::VisualRuns(std::u32string_view line, bool rightToLeft) {
    std::vector<Run> runs;
    const int n = static_cast<int>(line.size());
    if (n == 0) return runs;
    std::vector<FriBidiChar> str(line.begin(), line.end());
    std::vector<FriBidiCharType> types(n);
    std::vector<FriBidiBracketType> brackets(n);
    std::vector<FriBidiLevel> levels(n);
    fribidi_get_bidi_types(str.data(), n, types.data());
    fribidi_get_bracket_types(str.data(), n, types.data(), brackets.data());
    // ON lets the first strong letter set the direction, while RTL fixes it whatever the text
    // holds.
    FriBidiParType base = rightToLeft ? FRIBIDI_PAR_RTL : FRIBIDI_PAR_ON;
    // Zero means failure; the whole line then gets one level in the asked direction, so the text
    // still appears.
    if (!fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), n, &base, levels.data()))
        std::fill(levels.begin(), levels.end(), rightToLeft ? 1 : 0);

    // Leading neutrals take the face of the first strong letter.
    Face face = Face::Latin;
    for (char32_t c : line)
        if (hb_script_t s = ScriptOf(c); s != HB_SCRIPT_COMMON && s != HB_SCRIPT_INHERITED) {
            face = s == HB_SCRIPT_ARABIC ? Face::Persian : Face::Latin;
            break;
        }
    for (int i = 0; i < n; ++i) {
        // Size and weight are fixed here, so a line splits into the same runs in every style.
        face = FaceFor(line[i], face, 24, false);
        int lvl = levels[i];
        // A change of level or face starts a new run, since one font call handles one direction
        // and one font. Letters stay in reading order inside a run; the font engine lays out
        // right-to-left ones.
        if (runs.empty() || runs.back().level != lvl || runs.back().face != face) runs.push_back({{}, lvl, face});
        runs.back().text.push_back(line[i]);
    }
    // Reverse every stretch of runs at or above each level, from the highest down to the lowest odd one.
    int maxLevel = 0, minOdd = 1000;
    for (auto& r : runs) {
        maxLevel = std::max(maxLevel, r.level);
        if (r.level % 2 == 1) minOdd = std::min(minOdd, r.level);
    }
    // For a Persian word, a space and "abc" in a right-to-left line, the runs have levels 1 and 2.
    // Level 2 reverses "abc" alone, which changes nothing; level 1 reverses both, which puts "abc"
    // first on screen.
    for (int lvl = maxLevel; lvl >= minOdd && lvl > 0; --lvl) {
        std::size_t i = 0;
        while (i < runs.size()) {
            if (runs[i].level < lvl) {
                ++i;
                continue;
            }
            std::size_t j = i;
            while (j < runs.size() && runs[j].level >= lvl) ++j;
            std::reverse(runs.begin() + static_cast<long>(i), runs.begin() + static_cast<long>(j));
            i = j;
        }
    }
    return runs;
}

// Direction and script are set on a font that the cache shares between runs, so this must be
// called right before a run is measured or drawn; an earlier run may have left other settings.
TTF_Font* TextShaper::Prepare(const Run& run, const TextStyle& style) {
    TTF_Font* f = fonts_.Get(run.face, style.bold, style.pixelSize);
    if (!f) return nullptr;
    TTF_SetFontDirection(f, run.level % 2 ? TTF_DIRECTION_RTL : TTF_DIRECTION_LTR);
    TTF_SetFontScriptName(f, ScriptTag(run.text).c_str());
    return f;
}

// Takes the larger of both faces whatever the text holds, so lines of one style share a baseline.
// A face without a font is left out.
int TextShaper::Ascent(const TextStyle& style) {
    int a = 0;
    for (Face f : {Face::Latin, Face::Persian})
        if (TTF_Font* font = fonts_.Get(f, style.bold, style.pixelSize)) a = std::max(a, TTF_FontAscent(font));
    return a;
}

int TextShaper::Descent(const TextStyle& style) {
    int d = 0;
    // SDL_ttf gives the descent as a negative number, so -8 counts as 8 below the baseline.
    for (Face f : {Face::Latin, Face::Persian})
        if (TTF_Font* font = fonts_.Get(f, style.bold, style.pixelSize)) d = std::max(d, -TTF_FontDescent(font));
    return d;
}

int TextShaper::LineHeight(const TextStyle& style) {
    int h = Ascent(style) + Descent(style);
    if (TTF_Font* font = fonts_.Get(Face::Latin, style.bold, style.pixelSize)) h = std::max(h, TTF_FontLineSkip(font));
    return h;
}

int TextShaper::MeasureLine(std::string_view utf8, const TextStyle& style) {
    int total = 0;
    // Runs without a font add no width, as RenderLine does not draw them either.
    for (auto& run : VisualRuns(ui::Utf8::Decode(utf8), style.rightToLeft)) {
        TTF_Font* f = Prepare(run, style);
        if (!f) continue;
        int w = 0, h = 0;
        std::string s = ui::Utf8::Encode(run.text);
        if (TTF_SizeUTF8(f, s.c_str(), &w, &h) == 0) total += w;
    }
    return total;
}

SDL_Surface* TextShaper::RenderLine(std::string_view utf8, const TextStyle& style) {
    auto runs = VisualRuns(ui::Utf8::Decode(utf8), style.rightToLeft);
    if (runs.empty()) return nullptr;
    struct Piece {
        SDL_Surface* surf;
        int width;
        int top;
    };
    std::vector<Piece> pieces;
    const int ascent = Ascent(style), height = ascent + Descent(style);
    int total = 0;
    for (auto& run : runs) {
        TTF_Font* f = Prepare(run, style);
        if (!f) continue;
        std::string s = ui::Utf8::Encode(run.text);
        int w = 0, h = 0;
        TTF_SizeUTF8(f, s.c_str(), &w, &h);
        SDL_Surface* surf = TTF_RenderUTF8_Blended(f, s.c_str(), SDL_Color{255, 255, 255, 255});
        // The top offset puts runs on one baseline: with a common ascent of 30, a font with 24
        // starts 6 lower. The wider of measured and drawn width avoids cutting off glyphs, and a
        // run that failed to draw keeps its measured space.
        pieces.push_back({surf, surf ? std::max(w, surf->w) : w, ascent - TTF_FontAscent(f)});
        total += pieces.back().width;
    }
    if (total <= 0 || height <= 0) {
        for (auto& p : pieces) SDL_FreeSurface(p.surf);
        return nullptr;
    }
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, total, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (out) SDL_FillRect(out, nullptr, 0);
    int x = 0;
    // Runs even when out is null, because the pieces must be freed either way.
    for (auto& p : pieces) {
        if (out && p.surf) {
            // Runs sit side by side, so copying (not blending) keeps their edges' alpha exact.
            SDL_SetSurfaceBlendMode(p.surf, SDL_BLENDMODE_NONE);
            SDL_Rect dst{x, p.top, p.surf->w, p.surf->h};
            SDL_BlitSurface(p.surf, nullptr, out, &dst);
        }
        x += p.width;
        SDL_FreeSurface(p.surf);
    }
    return out;
}

// Newlines split the text first, then paragraphs that are too wide are broken at spaces. A width
// of 0 or less turns wrapping off. There is at least one line in the result: empty text gives one
// empty line, and "a\n" gives "a" and an empty one.
std::vector<std::string> TextShaper::WrapLines(std::string_view utf8, const TextStyle& style, int maxWidth) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (true) {
        std::size_t nl = utf8.find('\n', start);
        std::string_view para = utf8.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
        if (maxWidth <= 0 || MeasureLine(para, style) <= maxWidth) {
            lines.emplace_back(para);
        } else {
            std::string line;
            std::size_t pos = 0;
            // After a trailing space pos equals the size, and the empty word found there keeps
            // that space in the line.
            while (pos <= para.size()) {
                std::size_t sp = para.find(' ', pos);
                std::string_view word = para.substr(pos, sp == std::string_view::npos ? std::string_view::npos : sp - pos);
                std::string candidate = line.empty() ? std::string(word) : line + " " + std::string(word);
                // A word on an empty line is taken however wide it is. At width 40, "a
                // Supercalifragilistic b" closes "a", then the long word on its own, then "b".
                if (!line.empty() && MeasureLine(candidate, style) > maxWidth) {
                    lines.push_back(line);
                    line = std::string(word);
                } else {
                    line = candidate;
                }
                if (sp == std::string_view::npos) break;
                pos = sp + 1;
            }
            lines.push_back(line);
        }
        if (nl == std::string_view::npos) break;
        start = nl + 1;
    }
    return lines;
}

SDL_Surface* TextShaper::RenderBlock(std::string_view utf8, const TextStyle& style, int maxWidth, HAlign align) {
    auto lines = WrapLines(utf8, style, maxWidth);
    // A single line comes back as drawn; there is no wider line to align it against.
    if (lines.size() == 1) return RenderLine(lines[0], style);
    std::vector<SDL_Surface*> rendered;
    int width = 0;
    for (auto& l : lines) {
        // An empty line renders to null but keeps its place in the list, which the row positions
        // below depend on.
        rendered.push_back(RenderLine(l, style));
        if (rendered.back()) width = std::max(width, rendered.back()->w);
    }
    const int lh = LineHeight(style);
    const int height = lh * static_cast<int>(lines.size());
    SDL_Surface* out = nullptr;
    if (width > 0 && height > 0) {
        out = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
        if (out) SDL_FillRect(out, nullptr, 0);
    }
    for (std::size_t i = 0; i < rendered.size(); ++i) {
        SDL_Surface* s = rendered[i];
        if (!s) continue;
        if (out) {
            // In a block 200 wide, a line of 120 starts at 0, 80 or 40 for left, right or centre.
            // The block is as wide as its widest line, not as maxWidth.
            int x = align == HAlign::Left ? 0 : align == HAlign::Right ? width - s->w : (width - s->w) / 2;
            // Blending onto the transparent block would multiply the white by its alpha and darken
            // the letters' edges.
            SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_NONE);
            // The row comes from the line's index, so in "a\n\nb" the "b" sits two line heights
            // down.
            SDL_Rect dst{x, static_cast<int>(i) * lh, s->w, s->h};
            SDL_BlitSurface(s, nullptr, out, &dst);
        }
        SDL_FreeSurface(s);
    }
    return out;
}

}  // namespace render
