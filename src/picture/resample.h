#pragma once

#include <cstdint>
#include <vector>

#include "picture/grey_picture.h"

namespace tavrik {

// A picture turned by `Rotation` degrees clockwise (0, 90, 180 or 270), then
// mirrored left to right when `Mirror`.
struct Orientation {
    int Rotation = 0;
    bool Mirror = false;
};

PictureSize OrientedSize(const GreyPicture& picture, Orientation orientation);

// Where the oriented picture lies on a grid of cells: its pixel (u, v) spans
// Left + u * ScaleX to Left + (u + 1) * ScaleX across, and alike down.
struct Placement {
    double Left = 0, Top = 0, ScaleX = 1, ScaleY = 1;
};

// The `width` x `height` cells of the grid, each the mean of the pixels it
// covers, weighted by how much of it each covers and white where none does;
// or, with `darkest`, the darkest of the pixels whose centres it holds, where
// it holds any.
std::vector<std::uint8_t> Resampled(const GreyPicture& picture, Orientation orientation, Placement placement,
                                    int width, int height, bool darkest);

}  // namespace tavrik
