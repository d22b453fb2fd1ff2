#pragma once
// Draws an app's scene on an SDL renderer: the layout's world sprites (procedural pictures from
// their names, tinted, scaled, turned and flipped), then its widgets with their state (a button
// that cannot be pressed is faded, a toggle shows its tick, a slider its handle, an input field its
// text or placeholder and caret, bars their fill, dialogs their panel). Pictures and texts are
// made once and kept while they are in use.
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include <SDL.h>

#include "platform/engine/App.h"
#include "platform/render/SceneLayout.h"
#include "platform/render/art/SpriteArt.h"
#include "platform/render/text/FontLibrary.h"
#include "platform/render/text/TextShaper.h"
#include "platform/ui/graphics/Texture.h"
#include "platform/ui/widgets/Text.h"

namespace ui {
class Button;
class HorizontalSelector;
class Image;
class InputField;
class ModalWindow;
class NotificationDialog;
class ProgressBar;
class ScrollList;
class Slider;
class Toggle;
}  // namespace ui

namespace render {

class SceneRenderer {
public:
    explicit SceneRenderer(SDL_Renderer* renderer);
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    // Lays out and draws the app's scene on the renderer's target (the caller presents it).
    void Draw(engine::App& app);
    // Lays out the scene and draws it only when it would look different from the frame drawn last
    // (or when forced); false when the target was left as it was.
    bool DrawIfChanged(engine::App& app, bool force = false);
    const SceneLayout& layout() const { return layout_; }
    TextShaper& text() { return text_; }
    std::size_t cachedTextures() const { return cache_.size(); }

private:
    struct Cached {
        SDL_Texture* texture = nullptr;
        int width = 0, height = 0;
        std::uint64_t lastUsed = 0;
        std::weak_ptr<const ui::Texture> source;  // pictures: the texture it was made from
    };
    enum class Shape { RoundRect, RoundRing, Circle, CircleRing };

    // What each widget's draw function knows of the object it draws on.
    struct WidgetDraw {
        const render::DrawItem& item;
        const Quad& q;
        float a;            // the object's alpha
        float dim;          // 0.5 under a control that cannot be pressed
        engine::Vec2 scale;
        bool hasImage;      // an enabled picture of its own
    };
    void DrawItem(engine::App& app, const render::DrawItem& item);
    template <class Widget>
    void DrawEach(const WidgetDraw& w, void (SceneRenderer::*draw)(const WidgetDraw&, const Widget&)) {
        for (auto* c : w.item.object->GetComponents<Widget>())
            if (c->enabled()) (this->*draw)(w, *c);
    }
    void DrawPanel(const WidgetDraw& w, const std::string& title, const std::string& description, bool ownTitle,
                   bool ownText);
    void DrawModalWindow(const WidgetDraw& w, const ui::ModalWindow& d);
    void DrawNotificationDialog(const WidgetDraw& w, const ui::NotificationDialog& d);
    void DrawButton(const WidgetDraw& w, const ui::Button& b);
    void DrawToggle(const WidgetDraw& w, const ui::Toggle& t);
    void DrawSlider(const WidgetDraw& w, const ui::Slider& s);
    void DrawSelector(const WidgetDraw& w, const ui::HorizontalSelector& sel);
    void DrawInputField(const WidgetDraw& w, const ui::InputField& f);
    void DrawProgressBar(const WidgetDraw& w, const ui::ProgressBar& bar);
    void DrawScrollBar(const WidgetDraw& w, const ui::ScrollList& list);
    void DrawLabel(const WidgetDraw& w, const ui::Text& t);
    void DrawSprite(const render::DrawItem& item);
    void DrawImage(const ui::Image& img, const Quad& q, float alpha, float dim);
    void DrawText(const std::string& text, const Quad& q, int pixelSize, bool bold, bool rtl, ui::TextAlignment alignment,
                  engine::Color color, engine::Vec2 scale, bool wrap = true);

    Cached* Art(const std::string& name, float w, float h);
    Cached* ShapeTexture(Shape shape, float w, float h, float radiusFraction);
    Cached* Picture(const ui::TexturePtr& tex);
    Cached* TextTexture(const std::string& text, const TextStyle& style, int wrapWidth, HAlign align);
    Cached* Keep(const std::string& key, SDL_Surface* surface);

    void Blit(Cached* tex, const Quad& q, engine::Color c, bool flipX = false, bool flipY = false);
    // Draws the part [u0, u1] x [v0, v1] of the texture (v up) on the same part of the quad.
    void BlitPart(Cached* tex, const Quad& q, float u0, float v0, float u1, float v1, engine::Color c);
    void BlitRadial(Cached* tex, const Quad& q, float fill, engine::Color c);
    void FillQuad(const Quad& q, engine::Color c);
    void FillShape(Shape shape, const Quad& q, engine::Color c, float radiusFraction = 0.2f);
    void SetClip(const render::DrawItem& item);
    SDL_FPoint ToSdl(engine::Vec2 p) const { return {p.x, screenHeight_ - p.y}; }
    void EvictUnused();
    void DrawItems(engine::App& app);
    // While looking for changes the primitives add what they would draw to look_ instead.
    void Look(const void* what, std::size_t size);
    template <class T>
    void Look(const T& value) { Look(&value, sizeof value); }

    SDL_Renderer* renderer_;
    FontLibrary fonts_;
    TextShaper text_;
    SpriteArt art_;
    SceneLayout layout_;
    std::map<std::string, Cached> cache_;
    Cached white_;
    std::uint64_t frame_ = 0;
    float screenHeight_ = 0;
    double time_ = 0;
    bool looking_ = false;
    std::uint64_t look_ = 0, drawnLook_ = 0;
    bool drawnOnce_ = false;
};

}  // namespace render
