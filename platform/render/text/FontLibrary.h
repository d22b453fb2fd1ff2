#pragma once
// The fonts the renderer writes with, opened on demand per pixel size: DejaVu Sans for Latin text
// and symbols (card suits), a Persian face for Arabic-script text. A missing font file is logged
// once and its text is not drawn.
#include <map>
#include <string>
#include <tuple>

#include <SDL_ttf.h>

namespace render {

class FontLibrary {
public:
    enum class Face { Latin, Persian };

    FontLibrary();
    ~FontLibrary();
    FontLibrary(const FontLibrary&) = delete;
    FontLibrary& operator=(const FontLibrary&) = delete;

    // The font at the given pixel size (em height), or null when its file cannot be opened.
    TTF_Font* Get(Face face, bool bold, int pixelSize);
    // The file used for a face: the first that exists of CARDTABLE_FONT_DIR, then the system's
    // font folders; empty when none is found.
    static std::string FindFontFile(Face face, bool bold);
    bool ready() const { return ttfReady_; }

private:
    std::map<std::tuple<Face, bool, int>, TTF_Font*> fonts_;
    std::map<std::pair<Face, bool>, std::string> files_;
    bool ttfReady_ = false;
    bool warned_[2][2]{};
};

}  // namespace render
