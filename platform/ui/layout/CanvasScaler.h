#pragma once
// Scales the widgets under its object: their sizes and offsets are design pixels that show on
// screen multiplied by scaleFactor, and their texts by the same factor, so a screen laid out for
// one size can be fitted to another. Scalers under each other multiply.
#include "platform/engine/Component.h"

namespace ui {

class CanvasScaler : public engine::Cloneable<CanvasScaler> {
public:
    float scaleFactor = 1;
};

}  // namespace ui
