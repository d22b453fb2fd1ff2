#pragma once
// A copy of a row template still points at the template's widgets; rows call KeepOwn on their
// references so that each one reads the same-named widget inside the row itself.
#include <string>

#include "platform/engine/GameObject.h"
#include "platform/engine/Object.h"

namespace widgets {

inline bool IsInside(const engine::GameObject* go, const engine::GameObject* self) {
    for (; go; go = go->parent())
        if (go == self) return true;
    return false;
}

template <class T>
void KeepOwn(engine::Ref<T>& ref, engine::GameObject* self) {
    T* w = ref.get();
    if (!w || !self || IsInside(w->gameObject(), self)) return;
    const std::string name = w->gameObject()->name;
    T* found = nullptr;
    self->Walk([&](engine::GameObject& g) {
        if (!found && g.name == name) found = g.GetComponent<T>();
    });
    if (found) ref = found;
}

}  // namespace widgets
