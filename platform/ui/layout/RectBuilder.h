#pragma once
// Small builders for screens made by code: a rect-transformed object and a text on one.
#include <string>

#include "platform/engine/GameObject.h"
#include "platform/ui/layout/RectTransform.h"
#include "platform/ui/widgets/Text.h"

namespace ui {

// An object under `parent` (a root when null) placed by a rect transform.
inline engine::GameObject* CreateRect(const std::string& name, engine::GameObject* parent, engine::Vec2 anchor,
                                      engine::Vec2 pos, engine::Vec2 size) {
    auto* go = engine::GameObject::Create(name, parent);
    auto* rt = go->AddComponent<RectTransform>();
    rt->anchor = anchor;
    rt->anchoredPosition = pos;
    rt->sizeDelta = size;
    return go;
}

// A text added to `go`.
inline Text* AddText(engine::GameObject* go, const std::string& text, float size, engine::Color color,
                     bool bold = false) {
    auto* t = go->AddComponent<Text>();
    t->SetText(text, true);
    t->fontSize = size;
    t->color = color;
    t->bold = bold;
    return t;
}

}  // namespace ui
