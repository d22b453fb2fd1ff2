/*
 * Computes a widget's screen rectangle by recursion: ScreenRect() asks ParentRect(), which asks
 * the nearest ancestor with a RectTransform, up to the device screen. Nothing is cached.
 */
#include "platform/ui/layout/RectTransform.h"

#include "platform/engine/App.h"
#include "platform/engine/GameObject.h"

namespace ui {

Rect RectTransform::ParentRect() const {
    for (auto* p = gameObject()->parent(); p; p = p->parent())
        if (auto* rt = p->GetComponent<RectTransform>()) return rt->ScreenRect();
    const auto& dev = gameObject()->app().device();
    return {0, 0, static_cast<float>(dev.screenWidth), static_cast<float>(dev.screenHeight)};
}

Rect RectTransform::ScreenRect() const {
    const Rect parent = ParentRect();
    const engine::Vec3 s = transform().localScale();
    if (stretch) {
        // A parent 1920 wide with sizeDelta.x 20 gives 1900, 10 less on each side when centred.
        const float w = (parent.width - sizeDelta.x) * s.x;
        const float h = (parent.height - sizeDelta.y) * s.y;
        const engine::Vec2 c = parent.center() + anchoredPosition;
        return {c.x - w / 2, c.y - h / 2, w, h};
    }
    const float w = sizeDelta.x * s.x, h = sizeDelta.y * s.y;
    const float ax = parent.x + parent.width * anchor.x + anchoredPosition.x;
    const float ay = parent.y + parent.height * anchor.y + anchoredPosition.y;
    // Centred on a 1920 wide screen, width 100 and pivot 0.5 give x = 960 - 50 = 910.
    return {ax - w * pivot.x, ay - h * pivot.y, w, h};
}

}  // namespace ui
