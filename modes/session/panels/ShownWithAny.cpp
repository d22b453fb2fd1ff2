#include "modes/session/panels/ShownWithAny.h"

#include "platform/engine/GameObject.h"
#include "platform/ui/widgets/Text.h"

namespace TableScene {

void ShownWithAny::LateUpdate() {
    engine::GameObject* caption = shown.get();
    if (!caption) return;
    bool on = nonEmpty && !nonEmpty->text.empty();
    for (const auto& go : any) on = on || (go && go->activeSelf());
    if (caption->activeSelf() != on) caption->SetActive(on);
}

}  // namespace TableScene
