/*
 * Works out which part of a list of equally tall rows shows through the viewport. Heights and
 * limits are derived from the content's children on each call, so rows may come and go without a
 * refresh step. Scrolling goes through SetScrollPosition, which alone writes scroll_ and raises
 * the event.
 */
#include "platform/ui/widgets/ScrollList.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/GameObject.h"

namespace ui {

engine::GameObject* ScrollList::Content() const { return content ? content.get() : gameObject(); }

int ScrollList::rowCount() const {
    int n = 0;
    if (auto* c = Content())
        for (auto& ch : c->children())
            if (ch->activeSelf() && !ch->IsDestroying()) ++n;
    return n;
}

// i-- is reached only for a child that rowCount would count, so the indexes agree; a negative or
// too large i gives nullptr.
engine::GameObject* ScrollList::Row(int i) const {
    if (auto* c = Content())
        for (auto& ch : c->children())
            if (ch->activeSelf() && !ch->IsDestroying() && i-- == 0) return ch.get();
    return nullptr;
}

float ScrollList::contentHeight() const {
    const int n = rowCount();
    return n == 0 ? 0 : n * rowHeight + (n - 1) * spacing;
}

float ScrollList::maxScroll() const { return std::max(0.0f, contentHeight() - viewportHeight); }

// Clamped on reading too, since rows may have gone after scroll_ was stored.
float ScrollList::scrollPosition() const { return std::clamp(scroll_, 0.0f, maxScroll()); }

void ScrollList::SetScrollPosition(float p) {
    const float before = scrollPosition();
    // std::clamp would let NaN through, so it becomes 0 first.
    scroll_ = std::isnan(p) ? 0 : std::clamp(p, 0.0f, maxScroll());
    if (scroll_ != before) onValueChanged.Raise(scroll_);
}

float ScrollList::verticalNormalizedPosition() const {
    const float m = maxScroll();
    return m > 0 ? 1 - scrollPosition() / m : 1;
}

void ScrollList::SetVerticalNormalizedPosition(float n) {
    SetScrollPosition((1 - std::clamp(n, 0.0f, 1.0f)) * maxScroll());
}

// With rows of 100, no spacing and a viewport of 500, row 7 from position 0 has bottom 800 and
// scrolls to 300.
void ScrollList::ScrollTo(int i) {
    if (i < 0 || i >= rowCount()) return;
    const float top = i * (rowHeight + spacing);
    const float bottom = top + rowHeight;
    const float cur = scrollPosition();
    if (top < cur) SetScrollPosition(top);
    else if (bottom > cur + viewportHeight) SetScrollPosition(bottom - viewportHeight);
}

std::pair<int, int> ScrollList::VisibleRows() const {
    const int n = rowCount();
    if (n == 0 || rowHeight <= 0) return {-1, -1};
    const float step = rowHeight + spacing;
    const float top = scrollPosition(), bottom = top + viewportHeight;
    int first = -1, last = -1;
    for (int i = 0; i < n; ++i) {
        const float a = i * step, b = a + rowHeight;
        // Strict tests leave out rows that only touch an edge: at position 100 of the default
        // sizes, a long list gives {1, 5}.
        if (b > top && a < bottom) {
            if (first < 0) first = i;
            last = i;
        }
    }
    return {first, last};
}

}  // namespace ui
