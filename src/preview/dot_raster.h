#pragma once

#include <cstdint>
#include <vector>

#include "preview/display_picture.h"

namespace tavrik {

// 8-bit RGB pixels, top row first.
struct RgbImage {
    int Width = 0;
    int Height = 0;
    std::vector<std::uint8_t> Pixels;  // 3 bytes a pixel
};

struct Panel {
    const DotPicture* Picture = nullptr;
    bool Differences = false;  // set dots drawn in red: the dots where two pictures disagree
};

// The size in pixels of `rows` rows of at most `columns` panels each, in 64 bits
// so that a caller can refuse a picture too large to draw.
struct PictureSize {
    std::int64_t Width = 0;
    std::int64_t Height = 0;
};
PictureSize PanelsSize(std::int64_t rows, std::int64_t columns, int scale);

// Rows of panels, one under the other, each dot a `scale` x `scale` square with
// a one-pixel gap around it (from scale 3 up) so that single dots stand out.
RgbImage DrawPanels(const std::vector<std::vector<Panel>>& rows, int scale);

}  // namespace tavrik
