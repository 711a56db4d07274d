#pragma once

#include <cstdint>
#include <span>

#include "picture/grey_picture.h"

namespace tavrik {

// A picture a browser decoded, `width` x `height` pixels of 8-bit R, G, B and
// A, top row first, as prepare greys a picture: each pixel on `background` by
// its alpha, kept in 8 bits, then the luminance of its linear sRGB in sRGB's
// curve again, as libvips' B_W makes of sRGB (weights 0.2, 0.7 and 0.1). Raises Exception when the bytes
// are not 4 a pixel.
GreyPicture GreyOfRgba(int width, int height, std::span<const std::uint8_t> rgba,
                       BackgroundTone background = BackgroundTone::White);

}  // namespace tavrik
