#pragma once

#include <cstddef>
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

PixelSize OrientedSize(const GreyPicture& picture, Orientation orientation);

// The picture as `orientation` turns it, pixel for pixel.
GreyPicture Oriented(const GreyPicture& picture, Orientation orientation);

// Where the oriented picture lies on a grid of cells: its pixel (u, v) spans
// Left + u * ScaleX to Left + (u + 1) * ScaleX across, and alike down.
struct Placement {
    double Left = 0, Top = 0, ScaleX = 1, ScaleY = 1;
};

// The `width` x `height` cells of the grid, each the mean of the pixels it
// covers, weighted by how much of it each covers and `background` where none
// does; or, with `darkest`, the darkest of the pixels whose centres it holds,
// where it holds any.
std::vector<std::uint8_t> Resampled(const GreyPicture& picture, Orientation orientation, Placement placement, int width,
                                    int height, bool darkest, std::uint8_t background = 255);

// Resampled, worked out from the picture's rows handed over one at a time
// from the top, so that a picture larger than memory allows is never held
// whole. Rows outside FirstRow() to EndRow() may be given; no cell takes them.
class RowResampler {
public:
    RowResampler(PixelSize size, Placement placement, int width, int height, bool darkest);

    std::int64_t FirstRow() const { return firstRow_; }
    std::int64_t EndRow() const { return endRow_; }
    // Row v, each row once and in order: pixel u is at first[u * step].
    void AddRow(std::int64_t v, const std::uint8_t* first, std::ptrdiff_t step);
    // The cells, as Resampled gives them; `darkest` only when made so.
    std::vector<std::uint8_t> Cells(bool darkest, std::uint8_t background = 255) const;

    // One span of cells along an axis: the pixels each covers, from TapStart
    // with a weight each, and the pixels whose centres it holds.
    struct Cell {
        std::int64_t TapStart = 0;
        std::vector<double> Weights;
        double Covered = 0;  // the weights' sum, less than 1 where the cell overhangs the picture
        std::int64_t FirstCentre = 0, EndCentre = 0;
    };

private:
    std::vector<Cell> across_, down_;
    std::int64_t firstRow_ = 0, endRow_ = 0;
    std::size_t nextRow_ = 0;  // the first row of cells a later pixel row can reach
    std::vector<double> sums_;
    std::vector<double> rowSums_;
    std::vector<std::uint8_t> darkest_;  // empty unless made with darkest
};

}  // namespace tavrik
