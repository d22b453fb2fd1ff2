/*
 * Works out the alpha, interaction and raycast state of an object by combining the enabled groups
 * met on the way up from it through its parents. The three queries share one walk.
 */
#include "platform/ui/widgets/CanvasGroup.h"

#include "platform/engine/GameObject.h"

namespace ui {

namespace {
// Walks the groups from the object up, stopping after one that ignores its parents.
template <class F>
void ForGroups(const engine::GameObject* go, F&& f) {
    for (const engine::GameObject* g = go; g; g = g->parent()) {
        bool stop = false;
        for (auto* cg : g->GetComponents<CanvasGroup>()) {
            if (!cg->enabled()) continue;
            f(*cg);
            // Only noted here, so the object's remaining groups still count before the climb ends.
            if (cg->ignoreParentGroups) stop = true;
        }
        if (stop) return;
    }
}
}  // namespace

float CanvasGroup::EffectiveAlpha(const engine::GameObject* go) {
    float a = 1;
    // Groups of 0.5 on the object and 0.5 on its parent give 0.25.
    ForGroups(go, [&](const CanvasGroup& g) { a *= g.alpha; });
    return a;
}

bool CanvasGroup::AllowsInteraction(const engine::GameObject* go) {
    bool ok = true;
    ForGroups(go, [&](const CanvasGroup& g) { ok = ok && g.interactable; });
    return ok;
}

bool CanvasGroup::AllowsRaycasts(const engine::GameObject* go) {
    bool ok = true;
    ForGroups(go, [&](const CanvasGroup& g) { ok = ok && g.blocksRaycasts; });
    return ok;
}

}  // namespace ui
