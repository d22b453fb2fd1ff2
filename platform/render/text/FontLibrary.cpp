/*
 * Finds, opens and keeps the fonts for a face, weight and pixel size. Get looks in the cache
 * first, then finds the file for the face and weight, opens it and stores the outcome, failures
 * included. The library owns the fonts it hands out: callers share them, must not close them, and
 * must not use them after it is gone.
 */
#include "platform/render/text/FontLibrary.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "platform/engine/Log.h"

namespace render {

FontLibrary::FontLibrary() {
    // TTF_Init counts its callers, so several renderers can live side by side.
    ttfReady_ = TTF_Init() == 0;
    if (!ttfReady_) engine::Debug::LogError(std::string("render: font engine failed: ") + TTF_GetError());
}

FontLibrary::~FontLibrary() {
    // Fonts must be closed before TTF_Quit. Failed opens are stored as null, and the quit is
    // called only if this object's own init succeeded, which keeps the count even.
    for (auto& [key, font] : fonts_)
        if (font) TTF_CloseFont(font);
    if (ttfReady_) TTF_Quit();
}

std::string FontLibrary::FindFontFile(Face face, bool bold) {
    std::vector<std::string> dirs;
    if (const char* d = std::getenv("CARDTABLE_FONT_DIR"); d && *d) dirs.emplace_back(d);
    dirs.emplace_back("/usr/share/fonts/truetype/dejavu");
    dirs.emplace_back("/usr/share/fonts/truetype/farsiweb");
    dirs.emplace_back("/usr/share/fonts/TTF");
    dirs.emplace_back("/usr/local/share/fonts");
    std::vector<std::string> names;
    if (face == Face::Latin)
        names = bold ? std::vector<std::string>{"DejaVuSans-Bold.ttf", "DejaVuSans.ttf"}
                     : std::vector<std::string>{"DejaVuSans.ttf"};
    else
        names = bold ? std::vector<std::string>{"nazlib.ttf", "nazli.ttf", "DejaVuSans-Bold.ttf"}
                     : std::vector<std::string>{"nazli.ttf", "DejaVuSans.ttf"};
    // Names come before folders: nazli.ttf in the last folder wins over DejaVuSans.ttf in the
    // first.
    for (auto& n : names)
        for (auto& d : dirs) {
            // With an error code, an unreadable folder counts as a miss instead of throwing.
            std::error_code ec;
            auto p = std::filesystem::path(d) / n;
            if (std::filesystem::is_regular_file(p, ec)) return p.string();
        }
    return {};
}

TTF_Font* FontLibrary::Get(Face face, bool bold, int pixelSize) {
    if (!ttfReady_) return nullptr;
    // Clamped before the key is made, so sizes 0 and 1 share one entry.
    pixelSize = std::clamp(pixelSize, 1, 512);
    auto key = std::make_tuple(face, bold, pixelSize);
    if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
    auto fk = std::make_pair(face, bold);
    // An empty result is kept too, so the disk is searched once per face and weight.
    if (!files_.count(fk)) files_[fk] = FindFontFile(face, bold);
    const std::string& file = files_[fk];
    TTF_Font* font = file.empty() ? nullptr : TTF_OpenFont(file.c_str(), pixelSize);
    if (!font) {
        // One flag per face and weight, so asking for many sizes logs a single error.
        bool& warned = warned_[face == Face::Persian][bold];
        if (!warned)
            engine::Debug::LogError("render: no font for " + std::string(face == Face::Latin ? "Latin" : "Persian") +
                                    " text (" + (file.empty() ? std::string("file not found") : TTF_GetError()) + ")");
        warned = true;
    } else {
        TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
    }
    fonts_[key] = font;
    return font;
}

}  // namespace render
