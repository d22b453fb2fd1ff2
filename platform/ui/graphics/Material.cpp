/*
 * Looks up float and colour parameters by key, giving a default for missing keys without storing
 * it.
 */
#include "platform/ui/graphics/Material.h"

namespace ui {

float Material::GetFloat(const std::string& key) const {
    auto it = floats_.find(key);
    return it == floats_.end() ? 0.0f : it->second;
}

engine::Color Material::GetColor(const std::string& key) const {
    auto it = colors_.find(key);
    return it == colors_.end() ? engine::Color::white() : it->second;
}

}  // namespace ui
