/*
 * Paints the list that SceneLayout builds, using textures cached by what they show and how large
 * they are. Draw paints on each call; DrawIfChanged first walks the same drawing code with
 * looking_ set, so the primitives hash their arguments into look_, and paints when the hash
 * differs from that of its last painted frame. Because both passes share DrawItems, new drawing
 * code must go through the primitives or do its own hashing, else its changes go unnoticed. Each
 * frame advances frame_, lookups stamp entries with it, and EvictUnused drops the stale ones after
 * painting.
 */
#include "platform/render/SceneRenderer.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "platform/engine/Log.h"
#include "platform/render/art/Raster.h"
#include "platform/render/art/SpriteName.h"
#include "platform/ui/kit/ModalWindow.h"
#include "platform/ui/kit/NotificationDialog.h"
#include "platform/ui/widgets/Button.h"
#include "platform/ui/widgets/HorizontalSelector.h"
#include "platform/ui/widgets/Image.h"
#include "platform/ui/widgets/InputField.h"
#include "platform/ui/widgets/ProgressBar.h"
#include "platform/ui/widgets/RtlText.h"
#include "platform/ui/widgets/ScrollList.h"
#include "platform/ui/widgets/Slider.h"
#include "platform/ui/widgets/Toggle.h"

namespace render {

namespace {

using engine::Color;
using engine::Vec2;

// How the kit's default controls look when a scene gives them no picture of their own.
const Color kControl{0.93f, 0.93f, 0.95f, 1};
const Color kControlEdge{0.55f, 0.57f, 0.62f, 1};
const Color kAccent{0.20f, 0.50f, 0.90f, 1};
const Color kTrack{0.25f, 0.27f, 0.30f, 0.9f};
const Color kPanel{0.97f, 0.97f, 0.98f, 0.98f};
const Color kInk{0.12f, 0.12f, 0.14f, 1};
const Color kPlaceholder{0.55f, 0.55f, 0.58f, 1};
// A control that cannot be pressed draws at this tint.
const Color kDisabled{0.78f, 0.78f, 0.78f, 0.5f};
// Textures unused for this many frames are dropped.
constexpr std::uint64_t kKeepFrames = 120;

// Multiplies alpha as well, so tinting with kDisabled both greys a colour and halves its opacity.
Color Mul(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }
Color WithAlpha(Color c, float a) { return {c.r, c.g, c.b, c.a * a}; }

// Channels outside 0..1 are clamped before rounding, since a value past 255 would not fit in a
// Uint8. 0.5 becomes 128.
SDL_Color ToSdlColor(Color c) {
    auto u8 = [](float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
    return {u8(c.r), u8(c.g), u8(c.b), u8(c.a)};
}

// Pixel sizes are rounded up in steps, so a card being scaled reuses a few pictures.
int Bucket(float px) {
    // Steps are 8 up to 64, 32 up to 512 and 128 beyond: 50 gives 56, 100 gives 128, 600 gives
    // 640. Results run from 8 to 4096, so an empty or negative size still yields a valid texture
    // size.
    int v = static_cast<int>(std::ceil(std::max(px, 1.0f)));
    int step = v <= 64 ? 8 : v <= 512 ? 32 : 128;
    return std::min(4096, (v + step - 1) / step * step);
}

Vec2 Rotate(Vec2 v, float deg) {
    const float a = deg * std::numbers::pi_v<float> / 180.0f, c = std::cos(a), s = std::sin(a);
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}

// A w x h quad inside q, moved by (dx, dy) from q's centre in q's own axes.
Quad Inside(const Quad& q, float dx, float dy, float w, float h) {
    Quad r;
    r.center = q.center + Rotate({dx, dy}, q.angle);
    r.width = w;
    r.height = h;
    r.angle = q.angle;
    return r;
}

// The object or one above it holds a control that cannot be pressed now.
bool UnderDisabledControl(const engine::GameObject* go) {
    // Climbing the parents lets a label or icon inside a disabled button dim along with it.
    for (const engine::GameObject* g = go; g; g = g->parent())
        for (auto* s : g->GetComponents<ui::Selectable>())
            if (s->enabled() && !s->IsInteractable()) return true;
    return false;
}

HAlign HorizontalOf(ui::TextAlignment a) {
    switch (a) {
        case ui::TextAlignment::TopLeft:
        case ui::TextAlignment::Left:
        case ui::TextAlignment::BottomLeft: return HAlign::Left;
        case ui::TextAlignment::TopRight:
        case ui::TextAlignment::Right:
        case ui::TextAlignment::BottomRight: return HAlign::Right;
        // Top, Center and Bottom end up here, as they are centred from side to side.
        default: return HAlign::Center;
    }
}

int VerticalOf(ui::TextAlignment a) {  // 1 top, 0 middle, -1 bottom
    switch (a) {
        case ui::TextAlignment::TopLeft:
        case ui::TextAlignment::Top:
        case ui::TextAlignment::TopRight: return 1;
        case ui::TextAlignment::BottomLeft:
        case ui::TextAlignment::Bottom:
        case ui::TextAlignment::BottomRight: return -1;
        default: return 0;
    }
}

}  // namespace

// text_ is built on fonts_ and art_ on text_, so the class must declare them in that order:
// members are initialised in order of declaration. The scale quality hint is read when a texture
// is created, so it is set before the first one; "1" asks for linear filtering.
SceneRenderer::SceneRenderer(SDL_Renderer* renderer) : renderer_(renderer), text_(fonts_), art_(text_) {
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
    // A small white picture that Blit tints and stretches for plain fills. It lives outside
    // cache_, so eviction does not touch it. If it cannot be made, plain fills draw nothing,
    // because Blit skips a null texture.
    if (SDL_Surface* s = Raster::NewSurface(4, 4)) {
        SDL_FillRect(s, nullptr, 0xFFFFFFFF);
        white_.texture = SDL_CreateTextureFromSurface(renderer_, s);
        white_.width = white_.height = 4;
        SDL_FreeSurface(s);
    }
    if (!white_.texture) engine::Debug::LogError(std::string("render: cannot make textures: ") + SDL_GetError());
}

// The textures belong to renderer_, and destroying an SDL renderer frees its textures too, so this
// object has to go first.
SceneRenderer::~SceneRenderer() {
    for (auto& [k, c] : cache_)
        if (c.texture) SDL_DestroyTexture(c.texture);
    if (white_.texture) SDL_DestroyTexture(white_.texture);
}

// ---- textures ----

SceneRenderer::Cached* SceneRenderer::Keep(const std::string& key, SDL_Surface* surface) {
    // Takes over the surface and frees it once uploaded; callers must not use it afterwards. A
    // null surface is allowed and stores an entry without a texture.
    Cached c;
    if (surface) {
        c.texture = SDL_CreateTextureFromSurface(renderer_, surface);
        c.width = surface->w;
        c.height = surface->h;
        if (c.texture) SDL_SetTextureBlendMode(c.texture, SDL_BLENDMODE_BLEND);
        SDL_FreeSurface(surface);
    }
    c.lastUsed = frame_;
    // Nothing to show is remembered too, so it is not retried every frame.
    auto& slot = cache_[key];
    // Picture can arrive here with a key already in use, when a new picture has the address of an
    // old one. The old texture has to be freed before its entry is overwritten.
    if (slot.texture) SDL_DestroyTexture(slot.texture);
    slot = c;
    return slot.texture ? &slot : nullptr;
}

SceneRenderer::Cached* SceneRenderer::Art(const std::string& name, float w, float h) {
    SpriteName n = SpriteName::Parse(name);
    int tw = 0, th = 0;
    if (float aspect = n.Aspect(); aspect > 0) {
        // Art with a fixed aspect is made in its own proportions, tall enough to cover the quad
        // both ways, and Blit stretches it to fit. For aspect 0.7 and a 100 x 120 quad, the height
        // needed is max(120, 142.9), which rounds up to 160, and the width is 112.
        th = Bucket(std::max(h, w / aspect));
        tw = std::max(1, static_cast<int>(std::lround(th * aspect)));
    } else {
        tw = Bucket(w);
        th = Bucket(h);
    }
    std::string key = "art:" + name + "@" + std::to_string(tw) + "x" + std::to_string(th);
    if (auto it = cache_.find(key); it != cache_.end()) {
        // A hit refreshes the stamp even for an entry without a texture, so a failed picture is
        // retried only after it has gone unused long enough to be evicted.
        it->second.lastUsed = frame_;
        return it->second.texture ? &it->second : nullptr;
    }
    return Keep(key, art_.Draw(name, tw, th));
}

// Shapes are made in white and coloured by Blit's tint, so one texture serves all colours. The
// radius is part of the key because it changes the outline.
SceneRenderer::Cached* SceneRenderer::ShapeTexture(Shape shape, float w, float h, float radiusFraction) {
    int tw = Bucket(w), th = Bucket(h);
    std::string key = "shape:" + std::to_string(static_cast<int>(shape)) + ":" + std::to_string(radiusFraction) + "@" +
                      std::to_string(tw) + "x" + std::to_string(th);
    if (auto it = cache_.find(key); it != cache_.end()) {
        it->second.lastUsed = frame_;
        return it->second.texture ? &it->second : nullptr;
    }
    SDL_Surface* s = Raster::NewSurface(tw, th);
    if (s) {
        // Radius and line follow the shorter side of the rounded-up texture: 100 x 40 becomes 128
        // x 40, so a radius fraction of 0.2 means 8 pixels and the ring's line is 2.4. Very small
        // rings keep a line of 1.5.
        const float fw = static_cast<float>(tw), fh = static_cast<float>(th), m = std::min(fw, fh);
        const float line = std::max(1.5f, m * 0.06f);
        switch (shape) {
            case Shape::RoundRect: Raster::FillRoundRect(s, 0, 0, fw, fh, m * radiusFraction, Color::white()); break;
            case Shape::RoundRing:
                Raster::StrokeRoundRect(s, 0, 0, fw, fh, m * radiusFraction, line, Color::white());
                break;
            // A radius of half the shorter side gives a circle on a square texture, and a bar with
            // round ends on others.
            case Shape::Circle: Raster::FillRoundRect(s, 0, 0, fw, fh, m / 2, Color::white()); break;
            case Shape::CircleRing: Raster::StrokeRoundRect(s, 0, 0, fw, fh, m / 2, line, Color::white()); break;
        }
    }
    return Keep(key, s);
}

SceneRenderer::Cached* SceneRenderer::Picture(const ui::TexturePtr& tex) {
    if (!tex || !tex->valid()) return nullptr;
    // The key is the picture's address, so the cached entry stands for the object and not its
    // pixels: changing them in place does not refresh the texture.
    std::string key = "pic:" + std::to_string(reinterpret_cast<std::uintptr_t>(tex.get()));
    if (auto it = cache_.find(key); it != cache_.end()) {
        // The same address may be a new picture once the old one is gone.
        if (it->second.source.lock() == tex) {
            it->second.lastUsed = frame_;
            return it->second.texture ? &it->second : nullptr;
        }
    }
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, tex->width, tex->height, 32, SDL_PIXELFORMAT_RGBA32);
    if (s) {
        SDL_LockSurface(s);
        // Rows are copied one by one because the surface may pad its rows, making pitch larger
        // than width * 4, while the source rows lie close together.
        for (int y = 0; y < tex->height; ++y)
            std::copy_n(tex->rgba.data() + static_cast<std::size_t>(y) * tex->width * 4, tex->width * 4,
                        static_cast<Uint8*>(s->pixels) + y * s->pitch);
        SDL_UnlockSurface(s);
    }
    Cached* c = Keep(key, s);
    // Keep stores a fresh entry without a source, so it is set afterwards; without it the next
    // lookup would not match and the picture would be uploaded again. The key exists by now, so
    // nothing is inserted and c stays valid.
    cache_[key].source = tex;
    return c;
}

SceneRenderer::Cached* SceneRenderer::TextTexture(const std::string& text, const TextStyle& style, int wrapWidth,
                                                  HAlign align) {
    // All that shapes the picture is in the key; colour and scale are left out because they are
    // applied when it is drawn. The text comes last, so characters such as ':' in it cannot be
    // mistaken for the fields before it.
    std::string key = "text:" + std::to_string(style.pixelSize) + (style.bold ? "b" : "") + (style.rightToLeft ? "r" : "") +
                      ":" + std::to_string(wrapWidth) + ":" + std::to_string(static_cast<int>(align)) + ":" + text;
    if (auto it = cache_.find(key); it != cache_.end()) {
        it->second.lastUsed = frame_;
        return it->second.texture ? &it->second : nullptr;
    }
    return Keep(key, text_.RenderBlock(text, style, wrapWidth, align));
}

void SceneRenderer::EvictUnused() {
    for (auto it = cache_.begin(); it != cache_.end();) {
        // An entry last used in frame 10 survives frame 130 and goes in frame 131. Stamps are
        // copied from frame_, so the subtraction does not wrap below zero.
        if (frame_ - it->second.lastUsed > kKeepFrames) {
            if (it->second.texture) SDL_DestroyTexture(it->second.texture);
            it = cache_.erase(it);
        } else {
            ++it;
        }
    }
}

// ---- primitives ----

void SceneRenderer::Look(const void* what, std::size_t size) {
    // FNV-1a over the bytes of what would be drawn.
    const auto* b = static_cast<const unsigned char*>(what);
    // Each byte is mixed into the running value, so the order of calls counts too: two items
    // swapping places change the hash even if neither moved.
    for (std::size_t i = 0; i < size; ++i) look_ = (look_ ^ b[i]) * 1099511628211ull;
}

void SceneRenderer::Blit(Cached* tex, const Quad& q, Color c, bool flipX, bool flipY) {
    // Checked before hashing, so a change to something invisible does not cause a repaint.
    if (!tex || !tex->texture || q.width <= 0 || q.height <= 0 || c.a <= 0) return;
    if (looking_) {
        Look(tex->texture);
        Look(q);
        Look(c);
        Look(flipX);
        Look(flipY);
        return;
    }
    // The tint is stored on the texture, which other items share through the cache, so it is set
    // again for each draw.
    SDL_Color sc = ToSdlColor(c);
    SDL_SetTextureColorMod(tex->texture, sc.r, sc.g, sc.b);
    SDL_SetTextureAlphaMod(tex->texture, sc.a);
    SDL_FPoint center = ToSdl(q.center);
    SDL_FRect dst{center.x - q.width / 2, center.y - q.height / 2, q.width, q.height};
    int flip = (flipX ? SDL_FLIP_HORIZONTAL : 0) | (flipY ? SDL_FLIP_VERTICAL : 0);
    // Screen y runs down, so a counter-clockwise turn is a negative SDL angle.
    SDL_RenderCopyExF(renderer_, tex->texture, nullptr, &dst, -q.angle, nullptr, static_cast<SDL_RendererFlip>(flip));
}

void SceneRenderer::BlitPart(Cached* tex, const Quad& q, float u0, float v0, float u1, float v1, Color c) {
    if (!tex || !tex->texture || c.a <= 0 || u1 <= u0 || v1 <= v0) return;
    if (looking_) {
        Look(tex->texture);
        Look(q);
        Look(c);
        for (float f : {u0, v0, u1, v1}) Look(f);
        return;
    }
    SDL_Color sc = ToSdlColor(c);
    auto vert = [&](float u, float v) {
        SDL_Vertex vx;
        vx.position = ToSdl(q.At(u, v));
        vx.color = sc;
        // Fractions run up from the bottom edge while texture rows run down from the top, hence 1
        // - v.
        vx.tex_coord = {u, 1 - v};
        return vx;
    };
    SDL_Vertex v[4] = {vert(u0, v0), vert(u1, v0), vert(u1, v1), vert(u0, v1)};
    // Two triangles that share the diagonal from bottom left to top right.
    int idx[6] = {0, 1, 2, 0, 2, 3};
    SDL_RenderGeometry(renderer_, tex->texture, v, 4, idx, 6);
}

void SceneRenderer::BlitRadial(Cached* tex, const Quad& q, float fill, Color c) {
    if (!tex || !tex->texture || c.a <= 0 || fill <= 0) return;
    if (looking_) {
        Look(tex->texture);
        Look(q);
        Look(c);
        Look(fill);
        return;
    }
    // A fan from the centre, clockwise from the top; the ends are clipped to the quad's edge.
    SDL_Color sc = ToSdlColor(c);
    // A full circle gets 64 steps and a quarter 16; small fills get at least 2.
    const int segments = std::max(2, static_cast<int>(std::ceil(64 * fill)));
    std::vector<SDL_Vertex> verts;
    std::vector<int> idx;
    auto vert = [&](float u, float v) {
        SDL_Vertex vx;
        vx.position = ToSdl(q.At(u, v));
        vx.color = sc;
        vx.tex_coord = {u, 1 - v};
        return vx;
    };
    verts.push_back(vert(0.5f, 0.5f));
    for (int i = 0; i <= segments; ++i) {
        // Starts at 90 degrees, straight up, and goes down as i grows, which is clockwise with y
        // up. With fill 0.25 the last angle is 0, pointing right.
        float a = std::numbers::pi_v<float> / 2 - 2 * std::numbers::pi_v<float> * fill * i / segments;
        float dx = std::cos(a), dy = std::sin(a);
        // Scales the direction until its longer component is 0.5. At 45 degrees both are 0.707, so
        // k is 0.707 and the point lands on the corner (1, 1).
        float k = 0.5f / std::max(std::fabs(dx), std::fabs(dy));  // out to the square's edge
        verts.push_back(vert(0.5f + dx * k, 0.5f + dy * k));
        if (i > 0) {
            // Vertex 0 is the centre, so edge point i is vertex i + 1; each triangle joins the
            // centre to the previous and the current edge point.
            idx.push_back(0);
            idx.push_back(i);
            idx.push_back(i + 1);
        }
    }
    SDL_RenderGeometry(renderer_, tex->texture, verts.data(), static_cast<int>(verts.size()), idx.data(),
                       static_cast<int>(idx.size()));
}

void SceneRenderer::FillQuad(const Quad& q, Color c) { Blit(&white_, q, c); }

void SceneRenderer::FillShape(Shape shape, const Quad& q, Color c, float radiusFraction) {
    Blit(ShapeTexture(shape, q.width, q.height, radiusFraction), q, c);
}

// The clip stays set in the renderer until changed, so an item without one has to clear what the
// item before it left.
void SceneRenderer::SetClip(const render::DrawItem& item) {
    if (looking_) {
        Look(item.clipped);
        if (item.clipped) Look(item.clip);
        return;
    }
    if (!item.clipped) {
        SDL_RenderSetClipRect(renderer_, nullptr);
        return;
    }
    // SDL wants the top edge measured downwards: on a screen 600 high, a clip with y 100 and
    // height 200 starts at 600 - 100 - 200 = 300. screenHeight_ must therefore be set first, which
    // DrawItems does.
    SDL_Rect r{static_cast<int>(std::floor(item.clip.x)),
               static_cast<int>(std::floor(screenHeight_ - item.clip.y - item.clip.height)),
               static_cast<int>(std::ceil(item.clip.width)), static_cast<int>(std::ceil(item.clip.height))};
    SDL_RenderSetClipRect(renderer_, &r);
}

// ---- the frame ----

void SceneRenderer::Draw(engine::App& app) {
    // Counted before anything is looked up, so the stamps of this frame's textures carry its
    // number.
    ++frame_;
    layout_.Build(app);
    DrawItems(app);
}

bool SceneRenderer::DrawIfChanged(engine::App& app, bool force) {
    // Returns true when a new picture was painted, and false when the last one still holds and
    // nothing was sent to the renderer. The looking pass still fetches and stamps textures, so an
    // unchanged scene does not lose its cache.
    ++frame_;
    layout_.Build(app);
    looking_ = true;
    look_ = 14695981039346656037ull;
    // Size and background are hashed here because DrawItems skips clearing the screen in a looking
    // pass. look_ has to be reset to its start value first, or equal frames would give different
    // hashes.
    Look(layout_.screenSize());
    Look(layout_.backgroundColor());
    DrawItems(app);
    looking_ = false;
    // The first frame is painted whatever its hash, as there is nothing to compare it with.
    if (!force && drawnOnce_ && look_ == drawnLook_) return false;
    const std::uint64_t look = look_;
    DrawItems(app);
    drawnLook_ = look;
    drawnOnce_ = true;
    return true;
}

void SceneRenderer::DrawItems(engine::App& app) {
    engine::App::Scope scope(app);
    screenHeight_ = layout_.screenSize().y;
    // The time is not hashed itself. What depends on it, such as the caret, enters the hash
    // through what it draws, so a still scene stays unchanged while the clock runs.
    time_ = app.time().unscaledTime;
    if (!looking_) {
        SDL_RenderSetClipRect(renderer_, nullptr);
        SDL_Color bg = ToSdlColor(layout_.backgroundColor());
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
        // The background is opaque whatever alpha the camera's colour has.
        SDL_SetRenderDrawColor(renderer_, bg.r, bg.g, bg.b, 255);
        SDL_RenderClear(renderer_);
    }
    for (const auto& item : layout_.items()) {
        SetClip(item);
        if (item.kind == render::DrawItem::Kind::Sprite) DrawSprite(item);
        else DrawItem(app, item);
    }
    // A looking pass ends before eviction, so the textures it just hashed are still there for the
    // painting that may follow.
    if (looking_) return;
    SDL_RenderSetClipRect(renderer_, nullptr);
    EvictUnused();
}

void SceneRenderer::DrawSprite(const render::DrawItem& item) {
    const ui::SpriteRenderer& sr = *item.sprite;
    Blit(Art(sr.sprite, item.quad.width, item.quad.height), item.quad, sr.color, item.flipX, item.flipY);
}

void SceneRenderer::DrawImage(const ui::Image& img, const Quad& quad, float alpha, float dim) {
    Color c = WithAlpha(img.color, alpha);
    // dim is a switch here: any value below 1 applies the kDisabled tint, whatever the value is.
    if (dim < 1) c = Mul(c, kDisabled);
    Cached* tex = nullptr;
    float aspect = 0;
    // A loaded texture wins over a sprite name, and with neither the image is a plain rectangle in
    // its colour. The aspect stays 0 for that one, so preserveAspect has no effect on it.
    if (img.texture && img.texture->valid()) {
        tex = Picture(img.texture);
        aspect = static_cast<float>(img.texture->width) / img.texture->height;
    } else if (!img.sprite.empty()) {
        aspect = SpriteName::Parse(img.sprite).Aspect();
        tex = Art(img.sprite, quad.width, quad.height);
    } else {
        tex = &white_;
    }
    Quad q = quad;
    // Shrinks the side that is too long and keeps the centre: with aspect 1, a 200 x 100 quad
    // becomes 100 x 100; with aspect 2, a 100 x 200 quad becomes 100 x 50.
    if (img.preserveAspect && aspect > 0 && q.height > 0) {
        if (q.width / q.height > aspect) q.width = q.height * aspect;
        else q.height = q.width / aspect;
    }
    // A full image takes the plain Blit below. At fill 0 the part functions return without
    // drawing.
    if (img.type == ui::ImageType::Filled && img.fillAmount() < 1) {
        const float f = img.fillAmount();
        switch (img.fillMethod) {
            case ui::FillMethod::Horizontal: BlitPart(tex, q, 0, 0, f, 1, c); break;
            case ui::FillMethod::Vertical: BlitPart(tex, q, 0, 0, 1, f, c); break;
            case ui::FillMethod::Radial360: BlitRadial(tex, q, f, c); break;
        }
    } else {
        Blit(tex, q, c);
    }
    // The VIP outline of a badge.
    if (img.material && img.material->GetFloat("_OutlineAlpha") > 0) {
        Color oc = img.material->GetColor("_OutlineColor");
        oc.a *= img.material->GetFloat("_OutlineAlpha") * alpha;
        // The ring is 12% larger about the same centre, so it reaches 6% of the size past each
        // edge. It follows the fitted quad q, not the widget's full rectangle.
        Quad ring = q;
        ring.width *= 1.12f;
        ring.height *= 1.12f;
        bool round = SpriteName::Parse(img.sprite).kind == SpriteName::Kind::Rank;
        FillShape(round ? Shape::CircleRing : Shape::RoundRing, ring, oc);
    }
}

void SceneRenderer::DrawText(const std::string& text, const Quad& q, int pixelSize, bool bold, bool rtl,
                             ui::TextAlignment alignment, Color color, Vec2 scale, bool wrap) {
    if (text.empty() || color.a <= 0 || pixelSize <= 0) return;
    TextStyle style;
    style.pixelSize = std::clamp(pixelSize, 1, 512);
    style.bold = bold;
    style.rightToLeft = rtl;
    const HAlign h = HorizontalOf(alignment);
    // A scale of 0 counts as 1, which keeps the division below valid, and the sign is dropped, so
    // mirrored objects keep readable text.
    const float sx = std::fabs(scale.x) > 0 ? std::fabs(scale.x) : 1, sy = std::fabs(scale.y) > 0 ? std::fabs(scale.y) : 1;
    // The text is laid out before scaling, so the width is divided by the scale: a quad 300 wide
    // at scale 1.5 wraps at 200. Zero stands for no wrapping.
    const int wrapWidth = wrap && q.width > 0 ? static_cast<int>(q.width / sx) : 0;
    Cached* t = TextTexture(text, style, wrapWidth, h);
    if (!t) return;
    const float w = t->width * sx, hh = t->height * sy;
    // Offsets run from the quad's centre. Text 80 wide on the left of a quad 200 wide moves by
    // -60, covering -100 to -20. Vertically the top is positive, as y runs up.
    const float dx = h == HAlign::Left ? (-q.width + w) / 2 : h == HAlign::Right ? (q.width - w) / 2 : 0;
    const int v = VerticalOf(alignment);
    const float dy = v > 0 ? (q.height - hh) / 2 : v < 0 ? (-q.height + hh) / 2 : 0;
    Blit(t, Inside(q, dx, dy, w, hh), color);
}

// A dialog's panel when it has no picture, and the title and text it has no objects for.
void SceneRenderer::DrawPanel(const WidgetDraw& w, const std::string& title, const std::string& description,
                              bool ownTitle, bool ownText) {
    const Quad& q = w.q;
    const float k = w.item.uiScale;
    if (!w.hasImage) {
        // The shadow, a little right and below, has to be drawn first so the panel covers most of
        // it.
        FillShape(Shape::RoundRect, Inside(q, 4 * k, -6 * k, q.width, q.height), WithAlpha(Color(0, 0, 0, 0.35f), w.a),
                  0.06f);
        FillShape(Shape::RoundRect, q, WithAlpha(kPanel, w.a), 0.06f);
    }
    const Vec2 one{1, 1};
    // A title or description with an object of its own is left to that object; drawing it here as
    // well would show it twice.
    if (!ownTitle && !title.empty())
        DrawText(title, q.Sub(0.05f, 0.75f, 0.95f, 0.95f), static_cast<int>(std::lround(28 * k)), true, ui::RtlText::StartsRtl(title),
                 ui::TextAlignment::Center, WithAlpha(kInk, w.a), one);
    if (!ownText && !description.empty())
        DrawText(description, q.Sub(0.05f, 0.25f, 0.95f, 0.75f), static_cast<int>(std::lround(22 * k)), false, ui::RtlText::StartsRtl(description),
                 ui::TextAlignment::Center, WithAlpha(kInk, w.a), one);
}

void SceneRenderer::DrawModalWindow(const WidgetDraw& w, const ui::ModalWindow& d) {
    DrawPanel(w, d.titleText, d.descriptionText, bool(d.titleObject), bool(d.descriptionObject));
}

void SceneRenderer::DrawNotificationDialog(const WidgetDraw& w, const ui::NotificationDialog& d) {
    DrawPanel(w, d.titleText, d.descriptionText, bool(d.titleObject), bool(d.descriptionObject));
}

// A button without a picture of its own gets the kit's plain face.
void SceneRenderer::DrawButton(const WidgetDraw& w, const ui::Button& b) {
    Color face = WithAlpha(kControl, w.a), edge = WithAlpha(kControlEdge, w.a);
    // Face and edge take the grey tint, while the text below fades through w.dim.
    if (w.dim < 1) {
        face = Mul(face, kDisabled);
        edge = Mul(edge, kDisabled);
    }
    // The ring goes over the face, so the edge stays visible.
    FillShape(Shape::RoundRect, w.q, face, 0.2f);
    FillShape(Shape::RoundRing, w.q, edge, 0.2f);
    // 45% of the height, held between 10 and 40 pixels: a button 60 high gets 27. Without the
    // check for a label, the caption would appear twice.
    if (!b.Label() && !b.buttonText.empty())
        DrawText(b.buttonText, w.q, static_cast<int>(std::clamp(w.q.height * 0.45f, 10.0f, 40.0f)), false,
                 ui::RtlText::StartsRtl(b.buttonText), ui::TextAlignment::Center, WithAlpha(kInk, w.a * w.dim), {1, 1});
}

// The tick box at the toggle's left edge.
void SceneRenderer::DrawToggle(const WidgetDraw& w, const ui::Toggle& t) {
    // The box is 80% of the height, at most 32, and starts 4 pixels from the left edge. At height
    // 50 the side is 32 and the centre lies 16 + 4 = 20 from the edge.
    const float side = std::min(w.q.height, 40.0f) * 0.8f;
    Quad box = Inside(w.q, -w.q.width / 2 + side / 2 + 4, 0, side, side);
    const Color edge = WithAlpha(kControlEdge, w.a * w.dim);
    const Color fill = WithAlpha(t.isOn() ? kAccent : Color::white(), w.a * w.dim);
    FillShape(Shape::RoundRect, box, fill, 0.2f);
    FillShape(Shape::RoundRing, box, edge, 0.2f);
    if (t.isOn())
        DrawText("\u2713", box, static_cast<int>(side * 0.8f), true, false, ui::TextAlignment::Center,
                 WithAlpha(Color::white(), w.a * w.dim), {1, 1}, false);
}

// The track, its filled part and the handle.
void SceneRenderer::DrawSlider(const WidgetDraw& w, const ui::Slider& s) {
    // The clamp keeps the fill and handle on the track if the value lies outside its range.
    const float n = std::clamp(s.normalizedValue(), 0.0f, 1.0f);
    const float th = std::max(4.0f, w.q.height * 0.25f), knob = std::max(8.0f, w.q.height * 0.8f);
    Quad track = Inside(w.q, 0, 0, w.q.width, th);
    FillShape(Shape::RoundRect, track, WithAlpha(kTrack, w.a * w.dim), 0.5f);
    FillShape(Shape::RoundRect, track.Sub(0, 0, n, 1), WithAlpha(kAccent, w.a * w.dim), 0.5f);
    // The handle's centre runs the full width, so at either end half of it hangs over. With width
    // 200 and n = 0.25 it sits 50 left of the middle.
    Quad handle = Inside(w.q, -w.q.width / 2 + w.q.width * n, 0, knob, knob);
    FillShape(Shape::Circle, handle, WithAlpha(Color::white(), w.a * w.dim));
    FillShape(Shape::CircleRing, handle, WithAlpha(kControlEdge, w.a * w.dim));
}

// The arrows either side, and the current choice when no text of its own shows it.
void SceneRenderer::DrawSelector(const WidgetDraw& w, const ui::HorizontalSelector& sel) {
    const int px = static_cast<int>(std::clamp(w.q.height * 0.5f, 10.0f, 40.0f));
    if (!w.hasImage) {
        FillShape(Shape::RoundRect, w.q, WithAlpha(w.dim < 1 ? Mul(kControl, kDisabled) : kControl, w.a), 0.2f);
        FillShape(Shape::RoundRing, w.q, WithAlpha(w.dim < 1 ? Mul(kControlEdge, kDisabled) : kControlEdge, w.a), 0.2f);
    }
    const Color ink = WithAlpha(w.hasImage ? Color::white() : kInk, w.a * w.dim);
    // Arrows take at most a fifth of the width and are no wider than the bar is high: 40 on a 300
    // x 40 bar, leaving 220 for the title.
    const float arrowW = std::min(w.q.width * 0.2f, w.q.height);
    DrawText("\u25C0", Inside(w.q, -w.q.width / 2 + arrowW / 2, 0, arrowW, w.q.height), px, false, false,
             ui::TextAlignment::Center, ink, {1, 1}, false);
    DrawText("\u25B6", Inside(w.q, w.q.width / 2 - arrowW / 2, 0, arrowW, w.q.height), px, false, false,
             ui::TextAlignment::Center, ink, {1, 1}, false);
    // Either a linked label or a text component found in the object's tree counts; drawing the
    // title as well would put two texts on top of each other.
    bool hasLabel = sel.label || w.item.object->GetComponentInChildren<ui::Text>(false);
    if (!hasLabel) {
        std::string title = sel.current();
        DrawText(title, Inside(w.q, 0, 0, w.q.width - 2 * arrowW, w.q.height), px, false, ui::RtlText::StartsRtl(title),
                 ui::TextAlignment::Center, ink, {1, 1});
    }
}

// The box, the text or placeholder kept inside it, and the caret while focused.
void SceneRenderer::DrawInputField(const WidgetDraw& w, const ui::InputField& f) {
    if (!w.hasImage) {
        FillShape(Shape::RoundRect, w.q, WithAlpha(Color::white(), w.a * w.dim), 0.15f);
        FillShape(Shape::RoundRing, w.q, WithAlpha(f.isFocused() ? kAccent : kControlEdge, w.a * w.dim), 0.15f);
    }
    const int px = static_cast<int>(std::clamp(w.q.height * 0.5f, 10.0f, 48.0f));
    const std::string shown = f.displayText();
    const bool empty = shown.empty();
    const std::string& str = empty ? f.placeholder : shown;
    const bool rtl = ui::RtlText::StartsRtl(str);
    // Leaves 8 pixels on either side; the max keeps a very narrow field from getting a negative
    // width.
    Quad inner = Inside(w.q, 0, 0, std::max(0.0f, w.q.width - 16), w.q.height);
    // The text stays inside its box.
    render::DrawItem clipItem = w.item;
    ui::Rect box{w.q.center.x - w.q.width / 2, w.q.center.y - w.q.height / 2, w.q.width, w.q.height};
    // A field half scrolled out of a list must stay within the list's clip too, so the two
    // rectangles are intersected. If they do not meet, the result has no area.
    if (clipItem.clipped) {
        float x0 = std::max(box.x, clipItem.clip.x), y0 = std::max(box.y, clipItem.clip.y);
        float x1 = std::min(box.x + box.width, clipItem.clip.x + clipItem.clip.width);
        float y1 = std::min(box.y + box.height, clipItem.clip.y + clipItem.clip.height);
        box = {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
    }
    clipItem.clipped = true;
    clipItem.clip = box;
    SetClip(clipItem);
    if (!str.empty())
        DrawText(str, inner, px, false, rtl, rtl ? ui::TextAlignment::Right : ui::TextAlignment::Left,
                 WithAlpha(empty ? kPlaceholder : kInk, w.a * w.dim), {1, 1}, false);
    // The caret shows for the first half of each second.
    if (f.isFocused() && std::fmod(time_, 1.0) < 0.5) {
        TextStyle style;
        style.pixelSize = px;
        const float width = empty ? 0 : static_cast<float>(text_.MeasureLine(shown, style));
        // Left-to-right text starts at the left edge and the caret stands at its right end;
        // right-to-left text is the mirror image. With 184 inside and text 50 wide, that is -42
        // and 42. An empty field has its caret at the left edge.
        const float x = rtl && !empty ? inner.width / 2 - width : -inner.width / 2 + width;
        FillQuad(Inside(inner, x + 1, 0, 2, px * 1.1f), WithAlpha(kInk, w.a));
    }
    // Puts the item's own clip back, since other parts of the same object may be drawn after this
    // one.
    SetClip(w.item);
}

// The track and fill of a bar without a picture, and its percentage.
void SceneRenderer::DrawProgressBar(const WidgetDraw& w, const ui::ProgressBar& bar) {
    // Clamped once, so the fill stays inside the track and the percentage between 0 and 100; 0.374
    // shows as 37%.
    const float f = std::clamp(bar.fill(), 0.0f, 1.0f);
    if (!bar.loadingBar) {
        FillShape(Shape::RoundRect, w.q, WithAlpha(kTrack, w.a), 0.5f);
        if (f > 0) FillShape(Shape::RoundRect, w.q.Sub(0, 0, f, 1), WithAlpha(kAccent, w.a), 0.5f);
    }
    if (bar.showPercent && !bar.textPercent)
        DrawText(std::to_string(static_cast<int>(std::lround(f * 100))) + "%", w.q,
                 static_cast<int>(std::clamp(w.q.height * 0.6f, 10.0f, 36.0f)), true, false, ui::TextAlignment::Center,
                 WithAlpha(Color::white(), w.a), {1, 1}, false);
}

// The scroll bar of a list longer than its view.
void SceneRenderer::DrawScrollBar(const WidgetDraw& w, const ui::ScrollList& list) {
    // Also keeps the division by maxScroll() below from dividing by zero.
    if (list.maxScroll() <= 0) return;
    const float total = list.contentHeight();
    // The bar's share is view over content, at least 5% so that a very long list keeps a visible
    // bar. A view of 300 with content of 1200 gives a bar 75 high.
    const float frac = std::clamp(w.q.height / std::max(total, 1.0f), 0.05f, 1.0f);
    const float pos = list.scrollPosition() / list.maxScroll();
    const float barH = w.q.height * frac;
    // Position 0 puts the bar at the top and 1 at the bottom, moving through the height the bar
    // leaves free. In the example above, halfway gives 150 - 37.5 - 112.5 = 0, the middle.
    Quad bar = Inside(w.q, w.q.width / 2 - 4, w.q.height / 2 - barH / 2 - (w.q.height - barH) * pos, 5, barH);
    FillShape(Shape::RoundRect, bar, WithAlpha(Color(0.5f, 0.5f, 0.5f, 0.6f), w.a), 0.5f);
}

void SceneRenderer::DrawLabel(const WidgetDraw& w, const ui::Text& t) {
    Color c = WithAlpha(t.color, w.a);
    // Texts fade a little less than other parts and keep their hue.
    if (w.dim < 1) c.a *= 0.6f;
    // The canvas factor goes into the font size, so glyphs are rendered at their final size; the
    // object's own scale stretches the finished picture instead.
    DrawText(t.text, w.q, static_cast<int>(std::lround(t.fontSize * w.item.uiScale)), t.bold,
             t.rightToLeft || ui::RtlText::StartsRtl(t.text), t.alignment, c, w.scale);
}

// One draw function per widget type, in the order they stack: dialog panels, plain button faces,
// pictures, then each control's own parts, and texts on top.
void SceneRenderer::DrawItem(engine::App& app, const render::DrawItem& item) {
    (void)app;
    engine::GameObject& go = *item.object;
    // Fully faded widgets are skipped before any texture is fetched for them.
    if (item.alpha <= 0) return;
    const bool hasImage = [&] {
        for (auto* img : go.GetComponents<ui::Image>())
            if (img->enabled()) return true;
        return false;
    }();
    // w refers to item and is good for this call only. The 0.5 marks a disabled control: some
    // parts multiply by it, others just test whether it is below 1.
    const WidgetDraw w{item, item.quad, item.alpha, UnderDisabledControl(&go) ? 0.5f : 1.0f,
                       {go.transform().localScale().x, go.transform().localScale().y}, hasImage};
    DrawEach(w, &SceneRenderer::DrawModalWindow);
    DrawEach(w, &SceneRenderer::DrawNotificationDialog);
    // With an enabled image, that picture is the button's face; a plain one would show through its
    // clear areas.
    if (!hasImage) DrawEach(w, &SceneRenderer::DrawButton);
    for (auto* img : go.GetComponents<ui::Image>())
        if (img->enabled()) DrawImage(*img, w.q, w.a, w.dim);
    DrawEach(w, &SceneRenderer::DrawToggle);
    DrawEach(w, &SceneRenderer::DrawSlider);
    DrawEach(w, &SceneRenderer::DrawSelector);
    DrawEach(w, &SceneRenderer::DrawInputField);
    DrawEach(w, &SceneRenderer::DrawProgressBar);
    DrawEach(w, &SceneRenderer::DrawScrollBar);
    DrawEach(w, &SceneRenderer::DrawLabel);
}

}  // namespace render
