#pragma once
// Named shader parameters for a widget (an outline around a badge...). Copies are independent.
#include <map>
#include <memory>
#include <string>

#include "platform/engine/Math.h"

namespace ui {

class Material {
public:
    Material() = default;
    explicit Material(std::string shaderName) : shader(std::move(shaderName)) {}

    std::string name;
    std::string shader;

    void SetFloat(const std::string& key, float v) { floats_[key] = v; }
    void SetColor(const std::string& key, engine::Color c) { colors_[key] = c; }
    bool HasProperty(const std::string& key) const { return floats_.count(key) || colors_.count(key); }
    // 0 / white when unset.
    float GetFloat(const std::string& key) const;
    engine::Color GetColor(const std::string& key) const;

private:
    std::map<std::string, float> floats_;
    std::map<std::string, engine::Color> colors_;
};

using MaterialPtr = std::shared_ptr<Material>;

}  // namespace ui
