/*
 * Draws an app's scene into an in-memory surface through SDL's software renderer, from which
 * single pixels can be read or a PNG written.
 */
#include "platform/render/OffscreenCanvas.h"

#include <algorithm>
#include <cmath>

#include <SDL_image.h>

#include "platform/engine/Log.h"
#include "platform/render/art/Raster.h"

namespace render {

OffscreenCanvas::OffscreenCanvas(int width, int height) {
    // A zero or negative size becomes 1, so the surface has at least one pixel.
    surface_ = Raster::NewSurface(std::max(1, width), std::max(1, height));
    if (surface_) renderer_ = SDL_CreateSoftwareRenderer(surface_);
    if (!renderer_) {
        engine::Debug::LogError(std::string("render: no software renderer: ") + SDL_GetError());
        return;
    }
    scene_ = std::make_unique<SceneRenderer>(renderer_);
}

OffscreenCanvas::~OffscreenCanvas() {
    scene_.reset();  // its textures belong to the renderer
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (surface_) SDL_FreeSurface(surface_);
}

void OffscreenCanvas::Draw(engine::App& app) {
    if (!ok()) return;
    // The app must know the surface's size before the scene is drawn for it.
    app.device().screenWidth = surface_->w;
    app.device().screenHeight = surface_->h;
    scene_->Draw(app);
    // SDL may queue drawing commands; the flush puts them into the surface before it is read.
    SDL_RenderFlush(renderer_);
}

engine::Color OffscreenCanvas::PixelAt(engine::Vec2 p) const {
    if (!surface_) return engine::Color::clear();
    // p counts y upwards: at height 100, y 0 is row 99.
    int x = static_cast<int>(std::floor(p.x)), y = surface_->h - 1 - static_cast<int>(std::floor(p.y));
    return Raster::PixelAt(surface_, x, y);
}

bool OffscreenCanvas::SavePng(const std::string& path) const {
    if (!surface_) return false;
    if (IMG_SavePNG(surface_, path.c_str()) != 0) {
        engine::Debug::LogError("render: cannot write " + path + ": " + IMG_GetError());
        return false;
    }
    return true;
}

}  // namespace render
