#pragma once
// A picture widget: a named sprite or an in-memory texture (the texture wins when set), tinted by
// colour, optionally filled only up to fillAmount (radial timers, bars).
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/ui/graphics/Material.h"
#include "platform/ui/graphics/Texture.h"

namespace ui {

enum class ImageType { Simple, Sliced, Filled };
enum class FillMethod { Horizontal, Vertical, Radial360 };

class Image : public engine::Cloneable<Image> {
public:
    Image() = default;
    explicit Image(std::string spriteName) : sprite(std::move(spriteName)) {}

    std::string sprite;
    TexturePtr texture;
    MaterialPtr material;
    engine::Color color = engine::Color::white();
    ImageType type = ImageType::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    bool preserveAspect = false;
    bool raycastTarget = true;

    float fillAmount() const { return fillAmount_; }
    // Clamped to 0..1.
    void SetFillAmount(float f);

    // Shows a sprite by name (drops a texture shown before).
    void SetSprite(std::string name);
    void SetTexture(TexturePtr tex);

private:
    float fillAmount_ = 1;
};

}  // namespace ui
