#pragma once
// Draws a named sprite at its object's transform. Higher sorting layers draw over lower ones,
// then higher orders over lower ones within a layer.
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

namespace ui {

class SpriteRenderer : public engine::Cloneable<SpriteRenderer> {
public:
    SpriteRenderer() = default;
    explicit SpriteRenderer(std::string spriteName) : sprite(std::move(spriteName)) {}

    std::string sprite;
    engine::Color color = engine::Color::white();
    bool flipX = false;
    bool flipY = false;
    std::string sortingLayerName = "Default";
    int sortingOrder = 0;
    engine::Vec2 size{1, 1};  // world units at scale 1

    // Index of the sorting layer in the app's layer order (see SortingLayers); unknown names sort
    // with "Default".
    int sortingLayerIndex() const;
    // Whether this renderer draws over the other one.
    bool DrawsOver(const SpriteRenderer& other) const;
};

// The app's sorting layers, bottom to top ("Default" first unless set otherwise).
struct SortingLayers {
    static void Set(std::vector<std::string> bottomToTop);
    static const std::vector<std::string>& Get();
    static int IndexOf(const std::string& name);  // -1 when unknown
};

}  // namespace ui
