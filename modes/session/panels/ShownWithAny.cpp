/*
 * Derives a caption's active state from one text and a list of objects.
 */
#include "modes/session/panels/ShownWithAny.h"

#include "platform/engine/GameObject.h"
#include "platform/ui/widgets/Text.h"

namespace TableScene {

void ShownWithAny::Refresh() {
    engine::GameObject* caption = shown.get();
    if (!caption) return;
    const ui::Text* text = nonEmpty.get();
    // Null references count as not shown, so unused slots may stay empty; without text or an
    // active object the caption goes off.
    bool on = text && !text->text.empty();
    for (const auto& ref : any) {
        if (on) break;
        const engine::GameObject* go = ref.get();
        on = go && go->activeSelf();
    }
    if (caption->activeSelf() != on) caption->SetActive(on);
}

}  // namespace TableScene
