#pragma once
// Draws an app's scene into memory with SDL's software renderer: no window and no video driver
// are needed, so tests and the screenshot mode run anywhere.
#include <memory>
#include <string>

#include <SDL.h>

#include "platform/engine/App.h"
#include "platform/engine/Math.h"
#include "platform/render/SceneRenderer.h"

namespace render {

class OffscreenCanvas {
public:
    OffscreenCanvas(int width, int height);
    ~OffscreenCanvas();
    OffscreenCanvas(const OffscreenCanvas&) = delete;
    OffscreenCanvas& operator=(const OffscreenCanvas&) = delete;

    bool ok() const { return renderer_ != nullptr; }
    int width() const { return surface_ ? surface_->w : 0; }
    int height() const { return surface_ ? surface_->h : 0; }

    // Gives the app a screen of the canvas's size and draws its scene as it stands.
    void Draw(engine::App& app);
    // The colour at a point in screen units (origin bottom left, as the layout uses).
    engine::Color PixelAt(engine::Vec2 screenPoint) const;
    // Writes the picture as a PNG file; false (logged) on failure.
    bool SavePng(const std::string& path) const;

    SDL_Surface* surface() const { return surface_; }
    SceneRenderer* sceneRenderer() const { return scene_.get(); }
    const SceneLayout* layout() const { return scene_ ? &scene_->layout() : nullptr; }

private:
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::unique_ptr<SceneRenderer> scene_;
};

}  // namespace render
