#pragma once
// A row of named options with previous / next arrows. With loopSelection (the default) the arrows
// wrap around the ends; without it they stop at the first and last option. onValueChanged is
// raised with the new index, and the chosen item's own onItemSelect, whenever the index changes.
#include <string>
#include <vector>

#include "platform/engine/Event.h"
#include "platform/engine/Object.h"
#include "platform/ui/widgets/Selectable.h"

namespace ui {

class Text;

class HorizontalSelector : public engine::Cloneable<HorizontalSelector, Selectable> {
public:
    struct Item {
        std::string itemTitle;
        engine::Event<> onItemSelect;
    };

    std::vector<Item> items;
    bool loopSelection = true;
    engine::Event<int> onValueChanged;
    engine::Ref<Text> label;  // shows the chosen title; the first Text below when unset

    void CreateNewItem(std::string title);
    int index() const { return index_; }
    // Out of range: clamped (an empty selector stays at 0); notifies when the index changes.
    void SetIndex(int i);
    void SetIndexWithoutNotify(int i);
    void Previous();
    void Next();
    // The chosen title, "" when empty.
    std::string current() const;
    // Shows the chosen title.
    void UpdateUI();

private:
    void Select(int i, bool notify);
    int index_ = 0;
};

}  // namespace ui
