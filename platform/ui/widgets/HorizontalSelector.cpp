/*
 * Keeps a chosen index into a list of titled items and shows that title in a label. The arrows and
 * both setters go through Select, which clamps and stores the index and refreshes the label before
 * it raises events.
 */
#include "platform/ui/widgets/HorizontalSelector.h"

#include <algorithm>

#include "platform/engine/GameObject.h"
#include "platform/ui/widgets/Text.h"

namespace ui {

void HorizontalSelector::CreateNewItem(std::string title) {
    items.push_back(Item{std::move(title), {}});
    UpdateUI();
}

void HorizontalSelector::Select(int i, bool notify) {
    const int n = static_cast<int>(items.size());
    const int clamped = n == 0 ? 0 : std::clamp(i, 0, n - 1);
    // Compared after clamping: asking for 9 of three items while 2 is chosen is no change and
    // raises nothing.
    const bool changed = clamped != index_;
    index_ = clamped;
    UpdateUI();
    if (!changed || !notify || n == 0) return;
    // Taken by value: a handler may rebuild the items.
    auto itemEvent = items[index_].onItemSelect;
    // Copied because the item's handler may select again; onValueChanged still reports this call's
    // index.
    const int chosen = index_;
    itemEvent.Raise();
    onValueChanged.Raise(chosen);
}

void HorizontalSelector::SetIndex(int i) { Select(i, true); }
void HorizontalSelector::SetIndexWithoutNotify(int i) { Select(i, false); }

void HorizontalSelector::Previous() {
    const int n = static_cast<int>(items.size());
    if (n == 0 || !IsInteractable()) return;
    Select(index_ > 0 ? index_ - 1 : (loopSelection ? n - 1 : 0), true);
}

void HorizontalSelector::Next() {
    const int n = static_cast<int>(items.size());
    if (n == 0 || !IsInteractable()) return;
    Select(index_ < n - 1 ? index_ + 1 : (loopSelection ? 0 : n - 1), true);
}

std::string HorizontalSelector::current() const {
    // items is public and can shrink without index_ following, hence the range check.
    return index_ >= 0 && index_ < static_cast<int>(items.size()) ? items[index_].itemTitle : std::string();
}

void HorizontalSelector::UpdateUI() {
    Text* t = label.get();
    if (!t && gameObject()) t = gameObject()->GetComponentInChildren<Text>(true);
    if (t) t->text = current();
}

}  // namespace ui
