#pragma once
// Lays out a text for drawing: the Unicode bidirectional algorithm (fribidi) orders the runs of a
// line, each run is shaped by harfbuzz (through SDL_ttf) in its own direction and script, and the
// runs are joined left to right on one baseline. Persian letters join and read right to left,
// Latin words and digits inside them keep their own order.
#include <string>
#include <string_view>
#include <vector>

#include <SDL.h>

#include "platform/render/text/FontLibrary.h"

namespace render {

struct TextStyle {
    int pixelSize = 24;
    bool bold = false;
    bool rightToLeft = false;  // the paragraph reads right to left (else its first strong letter decides)
};

enum class HAlign { Left, Center, Right };

class TextShaper {
public:
    explicit TextShaper(FontLibrary& fonts) : fonts_(fonts) {}

    // One directional run of a line, in visual order.
    struct Run {
        std::u32string text;  // logical order inside the run
        int level = 0;        // odd: right to left
        FontLibrary::Face face = FontLibrary::Face::Latin;
    };
    std::vector<Run> VisualRuns(std::u32string_view line, bool rightToLeft);

    // A line as white-on-transparent ARGB8888 pixels (tint it when drawing); null for empty text or
    // when no font is available. The caller frees it.
    SDL_Surface* RenderLine(std::string_view utf8, const TextStyle& style);
    int MeasureLine(std::string_view utf8, const TextStyle& style);
    int LineHeight(const TextStyle& style);
    // Breaks paragraphs ("\n") into lines no wider than maxWidth (0: no limit) at spaces; a word
    // wider than the limit gets a line of its own.
    std::vector<std::string> WrapLines(std::string_view utf8, const TextStyle& style, int maxWidth);
    // Several lines stacked, each aligned inside the widest one (or maxWidth when set).
    SDL_Surface* RenderBlock(std::string_view utf8, const TextStyle& style, int maxWidth, HAlign align);

private:
    FontLibrary::Face FaceFor(char32_t c, FontLibrary::Face previous, int size, bool bold);
    TTF_Font* Prepare(const Run& run, const TextStyle& style);
    int Ascent(const TextStyle& style);
    int Descent(const TextStyle& style);
    FontLibrary& fonts_;
};

}  // namespace render
