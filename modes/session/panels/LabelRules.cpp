#include "modes/session/panels/LabelRules.h"

#include "platform/ui/widgets/Image.h"
#include "platform/ui/widgets/Text.h"

namespace TableScene {

void LabelRules::ShowBehindText(ui::Image* backdrop, ui::Text* label) { behind_.push_back({backdrop, label}); }

void LabelRules::ShowWhenDifferent(ui::Text* shown, ui::Text* other) { different_.push_back({shown, other}); }

void LabelRules::LateUpdate() {
    // Each reference is read once: this runs every frame.
    for (const Behind& b : behind_) {
        ui::Image* backdrop = b.backdrop.get();
        const ui::Text* label = b.label.get();
        if (!backdrop || !label) continue;
        const bool on = !label->text.empty();
        if (backdrop->enabled() != on) backdrop->SetEnabled(on);
    }
    for (const Different& d : different_) {
        ui::Text* shown = d.shown.get();
        const ui::Text* other = d.other.get();
        if (!shown || !other) continue;
        const bool on = shown->text != other->text;
        if (shown->enabled() != on) shown->SetEnabled(on);
    }
}

}  // namespace TableScene
