#pragma once
// A picture in memory: RGBA, 8 bits a channel, rows from the top. Loaded from JPEG or PNG bytes
// and encoded to JPEG, on libjpeg and libpng.
#include <cstdint>
#include <string>
#include <vector>

namespace web {

class Texture {
public:
    // Pictures larger than this on either side are refused rather than decoded.
    static constexpr int MaxSide = 8192;

    Texture() = default;
    Texture(int width, int height);  // opaque black

    int width() const { return width_; }
    int height() const { return height_; }
    const std::vector<std::uint8_t>& pixels() const { return pixels_; }
    std::vector<std::uint8_t>& pixels() { return pixels_; }
    bool empty() const { return width_ == 0 || height_ == 0; }

    // Replaces the picture with the decoded JPEG or PNG bytes. Anything else (or a damaged file)
    // leaves the texture as it was and returns false; error() then says why.
    bool LoadImage(const std::vector<std::uint8_t>& bytes);
    // JPEG of the picture (alpha dropped); empty for an empty texture.
    std::vector<std::uint8_t> EncodeToJPG(int quality = 75) const;
    const std::string& error() const { return error_; }

private:
    bool LoadJpeg(const std::vector<std::uint8_t>& bytes);
    bool LoadPng(const std::vector<std::uint8_t>& bytes);

    int width_ = 0;
    int height_ = 0;
    std::vector<std::uint8_t> pixels_;
    std::string error_;
};

}  // namespace web
