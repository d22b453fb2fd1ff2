/*
 * Setters for a picture widget's fill and source.
 */
#include "platform/ui/widgets/Image.h"

#include <algorithm>
#include <cmath>

namespace ui {

// NaN is caught first because clamp would let it through.
void Image::SetFillAmount(float f) { fillAmount_ = std::isnan(f) ? 0 : std::clamp(f, 0.0f, 1.0f); }

void Image::SetSprite(std::string name) {
    sprite = std::move(name);
    texture.reset();
}

void Image::SetTexture(TexturePtr tex) { texture = std::move(tex); }

}  // namespace ui
