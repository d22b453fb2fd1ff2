#pragma once
// Pictures drawn from sprite names, so the app ships no image files: card faces from the card byte
// (rank and suit signs, red or black, the two jokers) in one of several face sets, card backs and
// table backgrounds by their number, rank and tier badges, player pictures, the crown, a ring to frame
// a picture, and a plain tile for any other name.
#include <string>

#include <SDL.h>

#include "platform/engine/Math.h"
#include "platform/render/art/SpriteName.h"
#include "platform/render/text/TextShaper.h"

namespace render {

class SpriteArt {
public:
    explicit SpriteArt(TextShaper& text) : text_(text) {}

    // A new w x h ARGB8888 surface showing the sprite (the caller frees it); null for an empty name.
    SDL_Surface* Draw(const std::string& name, int w, int h);

    // The colour a plain tile of that name gets (stable per name).
    static engine::Color TileColor(const std::string& name);

private:
    void CardFace(SDL_Surface* s, int set, int cardByte);
    void CardBack(SDL_Surface* s, int index);
    void Background(SDL_Surface* s, int index);
    void Badge(SDL_Surface* s, int index, bool tier);
    void Picture(SDL_Surface* s, const std::string& which);
    void Crown(SDL_Surface* s);
    void Ring(SDL_Surface* s);
    void Tile(SDL_Surface* s, const std::string& name);
    // Writes a (shaped) text centred on (cx, cy), optionally upside down.
    void Write(SDL_Surface* s, const std::string& utf8, float cx, float cy, int px, engine::Color c, bool bold,
               bool rotate180 = false);
    TextShaper& text_;
};

}  // namespace render
