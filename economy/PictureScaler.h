#pragma once
// Resampling of a picked picture: scaled down to fit a side when it is loaded, and cut to a
// centred square of a fixed side for the profile picture. Each output pixel averages the source
// pixels it covers, so a large photo shrinks without aliasing.
#include <string>

#include "platform/ui/graphics/Texture.h"

class PictureScaler {
public:
    // The picture scaled down (aspect kept) so that its longer side is at most maxSide; a
    // picture already within it, or a maxSide of 0 or less, comes back unchanged.
    static ui::TexturePtr FitWithin(const ui::TexturePtr& picture, int maxSide);
    // The largest centred square of the picture, resampled to side x side.
    static ui::TexturePtr CropSquare(const ui::TexturePtr& picture, int side);
    // A JPEG or PNG file decoded; null (and the reason in `error`) when it is not one.
    static ui::TexturePtr LoadFile(const std::string& path, std::string& error);

private:
    static ui::TexturePtr Resample(const ui::Texture& src, int x0, int y0, int w, int h, int outW, int outH);
};
