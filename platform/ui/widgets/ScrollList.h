#pragma once
// A vertical list of rows: the rows are the active children of content (the list's own object
// when unset), each rowHeight tall, seen through a viewport viewportHeight tall. scrollPosition is
// the distance scrolled from the top, kept within 0..(rows' height - viewport).
#include "platform/engine/Event.h"
#include "platform/engine/Object.h"
#include "platform/engine/Component.h"

namespace engine { class GameObject; }

namespace ui {

class ScrollList : public engine::Cloneable<ScrollList> {
public:
    engine::Ref<engine::GameObject> content;
    float rowHeight = 100;
    float spacing = 0;
    float viewportHeight = 500;
    engine::Event<float> onValueChanged;  // the new scroll position

    engine::GameObject* Content() const;
    int rowCount() const;
    engine::GameObject* Row(int i) const;
    float contentHeight() const;
    float maxScroll() const;
    float scrollPosition() const;
    void SetScrollPosition(float p);
    // 1 at the top, 0 at the bottom (an unscrollable list is at the top).
    float verticalNormalizedPosition() const;
    void SetVerticalNormalizedPosition(float n);
    void ScrollToTop() { SetScrollPosition(0); }
    void ScrollToBottom() { SetScrollPosition(maxScroll()); }
    // Brings row i fully into view with the least scrolling.
    void ScrollTo(int i);
    // Rows at least partly inside the viewport: [first, last], or (-1, -1).
    std::pair<int, int> VisibleRows() const;

private:
    float scroll_ = 0;
};

}  // namespace ui
