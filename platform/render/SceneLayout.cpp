/*
 * Turns the app's tree of objects into a flat list of quads in paint order. Build clears the last
 * results, works out the camera's scale and calls Visit from the active roots; Visit hands the
 * rectangle, clip and scale factor down to the children. Sprites take their place from the world
 * transform through WorldToScreen, widgets from Place, and list rows from slots their scroll list
 * wrote before they were reached. HitTest, RectOf and ItemOf read what the last Build left, so
 * they are as fresh as that call.
 */
#include "platform/render/SceneLayout.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/ui/layout/CanvasScaler.h"
#include "platform/ui/widgets/Clickable.h"
#include "platform/ui/kit/ModalWindow.h"
#include "platform/ui/kit/NotificationDialog.h"
#include "platform/ui/widgets/Button.h"
#include "platform/ui/widgets/CanvasGroup.h"
#include "platform/ui/widgets/HorizontalSelector.h"
#include "platform/ui/widgets/Image.h"
#include "platform/ui/widgets/InputField.h"
#include "platform/ui/widgets/ProgressBar.h"
#include "platform/ui/widgets/ScrollList.h"
#include "platform/ui/widgets/Slider.h"
#include "platform/ui/widgets/Text.h"
#include "platform/ui/widgets/Toggle.h"

namespace render {

namespace {

// Turns v counter-clockwise with y up: (1, 0) by 90 degrees gives (0, 1).
engine::Vec2 Rotate(engine::Vec2 v, float deg) {
    const float a = deg * std::numbers::pi_v<float> / 180.0f, c = std::cos(a), s = std::sin(a);
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}

template <class T>
bool HasEnabled(const engine::GameObject& go) {
    for (auto* c : go.GetComponents<T>())
        if (c->enabled()) return true;
    return false;
}

ui::Rect Intersect(const ui::Rect& a, const ui::Rect& b) {
    float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    float x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

}  // namespace

// ---- Quad ----

bool Quad::Contains(engine::Vec2 p) const {
    // Turning the point back by the quad's angle reduces the test to an upright box around the
    // centre. Points on the edge count as inside.
    engine::Vec2 local = Rotate(p - center, -angle);
    return std::fabs(local.x) <= width / 2 && std::fabs(local.y) <= height / 2;
}

engine::Vec2 Quad::At(float u, float v) const {
    return center + Rotate({(u - 0.5f) * width, (v - 0.5f) * height}, angle);
}

// The part keeps the angle, and its centre goes through At, so it stays in place on a turned quad.
// For a width of 200, Sub(0, 0, 0.25, 1) is 50 wide with its centre 75 left of the whole's centre.
Quad Quad::Sub(float u0, float v0, float u1, float v1) const {
    Quad q;
    q.center = At((u0 + u1) / 2, (v0 + v1) / 2);
    q.width = width * (u1 - u0);
    q.height = height * (v1 - v0);
    q.angle = angle;
    return q;
}

Quad Quad::FromRect(const ui::Rect& r, float angle) {
    Quad q;
    q.center = r.center();
    q.width = r.width;
    q.height = r.height;
    q.angle = angle;
    return q;
}

// ---- SceneLayout ----

bool SceneLayout::IsWidget(const engine::GameObject& go) {
    return HasEnabled<ui::Image>(go) || HasEnabled<ui::Text>(go) || HasEnabled<ui::Selectable>(go) ||
           HasEnabled<ui::ProgressBar>(go) || HasEnabled<ui::ScrollList>(go) ||
           HasEnabled<ui::NotificationDialog>(go) || HasEnabled<ui::ModalWindow>(go);
}

ui::Rect SceneLayout::Place(const ui::RectTransform& rt, const ui::Rect& parent, float k) {
    // Same placement as RectTransform::ScreenRect, but from a parent rectangle given by the layout
    // (which may have been moved by a scroll list).
    const engine::Vec3 s = rt.transform().localScale();
    // Stretched: sizeDelta is what is taken off the parent's size, so a parent 800 wide with
    // sizeDelta.x 40 leaves 760. Anchor and pivot play no part here.
    if (rt.stretch) {
        const float w = (parent.width - rt.sizeDelta.x * k) * s.x;
        const float h = (parent.height - rt.sizeDelta.y * k) * s.y;
        const engine::Vec2 c = parent.center() + rt.anchoredPosition * k;
        return {c.x - w / 2, c.y - h / 2, w, h};
    }
    // The pivot is the point of the rectangle that lands on the anchor point. In an 800 x 600
    // parent at the origin, a 200 x 100 box with anchor and pivot at 0.5 and no offset gets its
    // corner at (300, 250).
    const float w = rt.sizeDelta.x * s.x * k, h = rt.sizeDelta.y * s.y * k;
    const float ax = parent.x + parent.width * rt.anchor.x + rt.anchoredPosition.x * k;
    const float ay = parent.y + parent.height * rt.anchor.y + rt.anchoredPosition.y * k;
    return {ax - w * rt.pivot.x, ay - h * rt.pivot.y, w, h};
}

engine::Vec2 SceneLayout::WorldToScreen(engine::Vec3 world) const {
    return {screen_.x / 2 + (world.x - cameraPos_.x) * ppu_, screen_.y / 2 + (world.y - cameraPos_.y) * ppu_};
}

void SceneLayout::Build(engine::App& app) {
    engine::App::Scope scope(app);
    items_.clear();
    rects_.clear();
    rows_.clear();
    firstItem_.clear();
    spriteCount_ = 0;
    screen_ = {static_cast<float>(app.device().screenWidth), static_cast<float>(app.device().screenHeight)};

    ui::Camera* cam = ui::Camera::main();
    float halfHeight = 5;
    cameraPos_ = {};
    background_ = engine::Color::black();
    if (cam) {
        cameraPos_ = cam->transform().position();
        background_ = cam->backgroundColor;
        // A perspective camera is treated as a flat view of the plane z = 0: half the view's
        // height there is distance times tan(half the angle), and dividing by 360 rather than 180
        // does the halving.
        halfHeight = cam->orthographic ? cam->orthographicSize
                                       : std::fabs(cameraPos_.z) * std::tan(cam->fieldOfView * std::numbers::pi_v<float> / 360.0f);
    }
    // A screen 720 high with half-height 5 gives 72 pixels per unit. Without a usable height the
    // scale is 0, which leaves sprites with no size, and HitTest passes over them.
    ppu_ = halfHeight > 0 && screen_.y > 0 ? screen_.y / (2 * halfHeight) : 0;

    const ui::Rect screenRect{0, 0, screen_.x, screen_.y};
    std::vector<std::pair<DrawItem, std::size_t>> sprites;
    std::vector<DrawItem> widgets;
    std::size_t order = 0;
    // Widgets are collected straight into items_; sprites are sorted and put in front afterwards.
    for (auto& root : app.roots())
        if (root->activeSelf()) Visit(*root, screenRect, false, screenRect, 1, sprites, order);
    // The swap leaves items_ empty, so the sorted sprites can go in first and the widgets after
    // them.
    widgets.swap(items_);
    std::stable_sort(sprites.begin(), sprites.end(), [](const auto& a, const auto& b) {
        const int la = a.first.sprite->sortingLayerIndex(), lb = b.first.sprite->sortingLayerIndex();
        if (la != lb) return la < lb;
        if (a.first.sprite->sortingOrder != b.first.sprite->sortingOrder)
            return a.first.sprite->sortingOrder < b.first.sprite->sortingOrder;
        // Equal layer and order fall back to the order of visiting, so a child's sprite lies over
        // its parent's.
        return a.second < b.second;
    });
    items_.reserve(sprites.size() + widgets.size());
    for (auto& s : sprites) items_.push_back(s.first);
    spriteCount_ = sprites.size();
    for (auto& w : widgets) items_.push_back(w);
    firstItem_.clear();
    // emplace leaves an existing entry alone, so an object with both a sprite and a widget maps to
    // its sprite, the lower of the two.
    for (std::size_t i = 0; i < items_.size(); ++i) firstItem_.emplace(items_[i].object, i);
}

void SceneLayout::Visit(engine::GameObject& go, const ui::Rect& parentRect, bool clipped, ui::Rect clip, float k,
                        std::vector<std::pair<DrawItem, std::size_t>>& sprites, std::size_t& order) {
    if (!go.activeSelf()) return;
    ui::Rect rect = parentRect;
    // A row takes the slot its list gave it in place of its own placement. Inside another list the
    // viewports are intersected, so an inner row cannot show outside the outer list.
    if (auto row = rows_.find(&go); row != rows_.end()) {
        rect = row->second.rect;
        clip = clipped ? Intersect(clip, row->second.viewport) : row->second.viewport;
        clipped = true;
    } else if (auto* rt = go.GetComponent<ui::RectTransform>()) {
        rect = Place(*rt, parentRect, k);
    }
    rects_[&go] = rect;
    // The factor changes after this object's own rectangle is set, so a scaler affects its texts,
    // rows and children but not its own size. Nested scalers multiply: 2 inside 1.5 gives 3.
    for (auto* scaler : go.GetComponents<ui::CanvasScaler>())
        if (scaler->enabled() && scaler->scaleFactor > 0) k *= scaler->scaleFactor;

    // World sprite.
    for (auto* sr : go.GetComponents<ui::SpriteRenderer>()) {
        if (!sr->enabled() || sr->sprite.empty()) continue;
        const engine::Transform& t = go.transform();
        const engine::Vec3 scale = t.lossyScale();
        DrawItem item;
        item.kind = DrawItem::Kind::Sprite;
        item.object = &go;
        item.sprite = sr;
        item.quad.center = WorldToScreen(t.position());
        item.quad.width = std::fabs(sr->size.x * scale.x) * ppu_;
        item.quad.height = std::fabs(sr->size.y * scale.y) * ppu_;
        item.quad.angle = t.eulerAngles().z;
        // Sizes were made positive above, so a negative scale shows up as a flip; together with
        // the sprite's own flip the two cancel out.
        item.flipX = sr->flipX != (scale.x < 0);
        item.flipY = sr->flipY != (scale.y < 0);
        item.raycastTarget = HasEnabled<ui::Clickable>(go);
        sprites.emplace_back(item, order++);
    }

    // Widget.
    if (IsWidget(go)) {
        DrawItem item;
        item.kind = DrawItem::Kind::Widget;
        item.object = &go;
        item.quad = Quad::FromRect(rect, go.transform().eulerAngles().z);
        item.alpha = ui::CanvasGroup::EffectiveAlpha(&go);
        item.clipped = clipped;
        item.clip = clip;
        item.uiScale = k;
        bool target = HasEnabled<ui::Selectable>(go) || HasEnabled<ui::ScrollList>(go) ||
                      HasEnabled<ui::NotificationDialog>(go) || HasEnabled<ui::ModalWindow>(go) ||
                      HasEnabled<ui::Clickable>(go);
        // Controls and dialogs take presses by their type, pictures and texts just when their flag
        // asks for it. The canvas groups above can still veto either.
        for (auto* img : go.GetComponents<ui::Image>()) target = target || (img->enabled() && img->raycastTarget);
        for (auto* txt : go.GetComponents<ui::Text>()) target = target || (txt->enabled() && txt->raycastTarget);
        item.raycastTarget = target && ui::CanvasGroup::AllowsRaycasts(&go);
        items_.push_back(item);
    }

    // A scroll list places its rows before they are visited.
    for (auto* list : go.GetComponents<ui::ScrollList>()) {
        if (!list->enabled()) continue;
        engine::GameObject* content = list->Content();
        if (!content) continue;
        const float top = rect.y + rect.height;
        int i = 0;
        for (auto& child : content->children()) {
            // Skipped children take no slot, so the rows below close the gap.
            if (!child->activeSelf() || child->IsDestroying()) continue;
            // With the list's top at 500, rows of 40, spacing 10, scroll 25 and k = 1, row 2 has
            // its top at 500 + 25 - 100 = 425 and its bottom at 385.
            const float rowTop = top + (list->scrollPosition() - i * (list->rowHeight + list->spacing)) * k;
            ui::Rect own = rect;
            // The row's own placement supplies just its left edge and width; height and vertical
            // position come from the list.
            if (auto* rrt = child->GetComponent<ui::RectTransform>()) own = Place(*rrt, rect, k);
            rows_[child.get()] = {{own.x, rowTop - list->rowHeight * k, own.width, list->rowHeight * k}, rect};
            ++i;
        }
    }

    for (auto& child : go.children()) Visit(*child, rect, clipped, clip, k, sprites, order);
}

const DrawItem* SceneLayout::HitTest(engine::Vec2 p) const {
    // Walks from the top down, so the first match is what the user sees there. The part of a row
    // scrolled out of its list takes no press.
    for (auto it = items_.rbegin(); it != items_.rend(); ++it) {
        if (!it->raycastTarget) continue;
        if (it->clipped && !it->clip.Contains(p)) continue;
        if (it->quad.width <= 0 || it->quad.height <= 0) continue;
        if (it->quad.Contains(p)) return &*it;
    }
    return nullptr;
}

ui::Rect SceneLayout::RectOf(const engine::GameObject* go) const {
    if (auto it = rects_.find(go); it != rects_.end()) return it->second;
    return {0, 0, screen_.x, screen_.y};
}

const DrawItem* SceneLayout::ItemOf(const engine::GameObject* go) const {
    // The pointer goes into items_, so the next Build invalidates it.
    if (auto it = firstItem_.find(go); it != firstItem_.end()) return &items_[it->second];
    return nullptr;
}

}  // namespace render
