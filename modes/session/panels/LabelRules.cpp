/*
 * Stores each label rule as a pair of widget references, applies it once on entry, and re-runs
 * both lists on Refresh. Nothing watches the texts, so a widget's state follows a text change only
 * at the next Refresh.
 */
#include "modes/session/panels/LabelRules.h"

#include "platform/ui/widgets/Image.h"
#include "platform/ui/widgets/Text.h"

namespace TableScene {

void LabelRules::ShowBehindText(ui::Image* backdrop, ui::Text* label) {
    behind_.push_back({backdrop, label});
    Apply(behind_.back());
}

void LabelRules::ShowWhenDifferent(ui::Text* shown, ui::Text* other) {
    different_.push_back({shown, other});
    Apply(different_.back());
}

void LabelRules::Apply(const Behind& b) {
    ui::Image* backdrop = b.backdrop.get();
    const ui::Text* label = b.label.get();
    // A pair with a null reference is skipped, yet stays in its list.
    if (!backdrop || !label) return;
    const bool on = !label->text.empty();
    if (backdrop->enabled() != on) backdrop->SetEnabled(on);
}

void LabelRules::Apply(const Different& d) {
    ui::Text* shown = d.shown.get();
    const ui::Text* other = d.other.get();
    if (!shown || !other) return;
    // Compared as strings: "10" beside "10" hides the line, "10" beside "12" shows it.
    const bool on = shown->text != other->text;
    if (shown->enabled() != on) shown->SetEnabled(on);
}

void LabelRules::Refresh() {
    for (const Behind& b : behind_) Apply(b);
    for (const Different& d : different_) Apply(d);
}

}  // namespace TableScene
