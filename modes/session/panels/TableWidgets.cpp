/*
 * Builds styled panels, where Panel makes the rect and Fill adds its background, and plain objects
 * that mark world points.
 */
#include "modes/session/panels/TableWidgets.h"

namespace TableScene {

ui::Image* Fill(engine::GameObject* go, const PanelStyle& style) {
    // Tests the name's first character, so sprite must not be null; an empty name adds an image
    // without a sprite, tinted by the fill colour.
    auto* img = *style.sprite ? go->AddComponent<ui::Image>(style.sprite) : go->AddComponent<ui::Image>();
    img->color = style.fill;
    if (!style.catchesClicks) img->raycastTarget = false;
    return img;
}

engine::GameObject* Panel(engine::GameObject* parent, const std::string& name, engine::Vec2 anchor, engine::Vec2 pos,
                          engine::Vec2 size, const PanelStyle& style) {
    engine::GameObject* go = Rect(name, parent, anchor, pos, size);
    Fill(go, style);
    return go;
}

engine::Transform* Anchor(engine::GameObject* parent, const std::string& name, engine::Vec2 at) {
    engine::GameObject* go = engine::GameObject::Create(name, parent);
    go->transform().SetPosition({at.x, at.y, 0});
    return &go->transform();
}

}  // namespace TableScene
