#pragma once
// Keeps a table's labels tidy whatever the table writes into them: a backdrop shows only behind a
// label that has text, and a second score line shows only when it says something the first does
// not (the score entering the totals differs from the one the round earned). The rules are applied
// when an entry is added and on Refresh, which the scene calls when the table reports a change
// (AbstractGame::OnLabelsChanged), not every frame.
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Object.h"

namespace ui {
class Image;
class Text;
}  // namespace ui

namespace TableScene {

class LabelRules : public engine::Component {
public:
    void ShowBehindText(ui::Image* backdrop, ui::Text* label);
    void ShowWhenDifferent(ui::Text* shown, ui::Text* other);
    void Refresh();

private:
    struct Behind {
        engine::Ref<ui::Image> backdrop;
        engine::Ref<ui::Text> label;
    };
    struct Different {
        engine::Ref<ui::Text> shown, other;
    };
    static void Apply(const Behind& b);
    static void Apply(const Different& d);
    std::vector<Behind> behind_;
    std::vector<Different> different_;
};

}  // namespace TableScene
