#include "modes/session/panels/LabelRules.h"

#include "platform/ui/widgets/Image.h"
#include "platform/ui/widgets/Text.h"

namespace TableScene {

void LabelRules::ShowBehindText(ui::Image* backdrop, ui::Text* label) { behind_.push_back({backdrop, label}); }

void LabelRules::ShowWhenDifferent(ui::Text* shown, ui::Text* other) { different_.push_back({shown, other}); }

void LabelRules::LateUpdate() {
    for (const Behind& b : behind_) {
        if (!b.backdrop || !b.label) continue;
        const bool on = !b.label->text.empty();
        if (b.backdrop->enabled() != on) b.backdrop->SetEnabled(on);
    }
    for (const Different& d : different_) {
        if (!d.shown || !d.other) continue;
        const bool on = d.shown->text != d.other->text;
        if (d.shown->enabled() != on) d.shown->SetEnabled(on);
    }
}

}  // namespace TableScene
