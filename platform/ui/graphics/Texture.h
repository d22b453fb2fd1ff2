#pragma once
// A picture in memory (a downloaded profile picture, a decoded JPEG): RGBA, 8 bits a channel,
// rows top to bottom.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ui {

struct Texture {
    std::string name;
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;  // width * height * 4 bytes
    bool valid() const {
        return width > 0 && height > 0 && rgba.size() == static_cast<std::size_t>(width) * height * 4;
    }
};

using TexturePtr = std::shared_ptr<const Texture>;

}  // namespace ui
