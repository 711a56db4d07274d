#include "picture/resample.h"

#include <algorithm>
#include <cmath>

namespace tavrik {
namespace {

constexpr double kWhite = 255.0;

// One source pixel along an axis and the share of a cell it covers.
struct Tap {
    std::int64_t At;
    double Weight;
};

struct Cell {
    std::vector<Tap> Taps;  // the pixels it covers
    std::int64_t FirstCentre = 0, EndCentre = 0;  // the pixels whose centres it holds
};

std::int64_t Clamped(double value, std::int64_t count) {
    return static_cast<std::int64_t>(std::clamp(value, 0.0, static_cast<double>(count)));
}

std::vector<Cell> CellsAlong(int cells, double start, double scale, std::int64_t pixels) {
    std::vector<Cell> out(static_cast<std::size_t>(cells));
    for (int k = 0; k < cells; ++k) {
        const double a = (k - start) / scale, b = (k + 1 - start) / scale, length = b - a;
        Cell& cell = out[static_cast<std::size_t>(k)];
        for (std::int64_t s = Clamped(std::floor(a), pixels), end = Clamped(std::ceil(b), pixels); s < end; ++s) {
            const double overlap = std::min(static_cast<double>(s + 1), b) - std::max(static_cast<double>(s), a);
            if (overlap > 0) cell.Taps.push_back({s, overlap / length});
        }
        cell.FirstCentre = Clamped(std::ceil(a - 0.5), pixels);
        cell.EndCentre = std::max(cell.FirstCentre, Clamped(std::ceil(b - 0.5), pixels));
    }
    return out;
}

// Where the oriented picture's (u, v) lies in the picture's pixels: First + u * AcrossStep + v * DownStep.
struct Walk {
    std::int64_t First, AcrossStep, DownStep;
};

Walk WalkOf(const GreyPicture& picture, Orientation orientation) {
    const std::int64_t w = picture.Width, h = picture.Height;
    Walk walk{0, 1, w};
    switch (orientation.Rotation) {
    case 90: walk = {(h - 1) * w, -w, 1}; break;
    case 180: walk = {h * w - 1, -1, -w}; break;
    case 270: walk = {w - 1, w, -1}; break;
    default: break;
    }
    if (orientation.Mirror) {
        walk.First += (OrientedSize(picture, orientation).Width - 1) * walk.AcrossStep;
        walk.AcrossStep = -walk.AcrossStep;
    }
    return walk;
}

std::uint8_t Mean(const GreyPicture& picture, const Walk& walk, const Cell& across, const Cell& down) {
    double sum = 0, coveredAcross = 0, coveredDown = 0;
    for (const Tap& x : across.Taps) coveredAcross += x.Weight;
    for (const Tap& y : down.Taps) {
        coveredDown += y.Weight;
        double row = 0;
        const std::int64_t base = walk.First + y.At * walk.DownStep;
        for (const Tap& x : across.Taps) row += x.Weight * picture.Pixels[static_cast<std::size_t>(base + x.At * walk.AcrossStep)];
        sum += y.Weight * row;
    }
    sum += (1 - coveredAcross * coveredDown) * kWhite;
    return static_cast<std::uint8_t>(std::clamp(std::lround(sum), 0L, 255L));
}

}  // namespace

PictureSize OrientedSize(const GreyPicture& picture, Orientation orientation) {
    if (orientation.Rotation == 90 || orientation.Rotation == 270) return {picture.Height, picture.Width};
    return {picture.Width, picture.Height};
}

std::vector<std::uint8_t> Resampled(const GreyPicture& picture, Orientation orientation, Placement placement,
                                    int width, int height, bool darkest) {
    const PictureSize size = OrientedSize(picture, orientation);
    const std::vector<Cell> across = CellsAlong(width, placement.Left, placement.ScaleX, size.Width);
    const std::vector<Cell> down = CellsAlong(height, placement.Top, placement.ScaleY, size.Height);
    const Walk walk = WalkOf(picture, orientation);
    std::vector<std::uint8_t> out(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (int j = 0; j < height; ++j) {
        const Cell& row = down[static_cast<std::size_t>(j)];
        for (int i = 0; i < width; ++i) {
            const Cell& column = across[static_cast<std::size_t>(i)];
            std::uint8_t& cell = out[static_cast<std::size_t>(j) * static_cast<std::size_t>(width) + static_cast<std::size_t>(i)];
            if (darkest && row.FirstCentre < row.EndCentre && column.FirstCentre < column.EndCentre) {
                std::uint8_t dark = 255;
                for (std::int64_t v = row.FirstCentre; v < row.EndCentre; ++v)
                    for (std::int64_t u = column.FirstCentre; u < column.EndCentre; ++u)
                        dark = std::min(dark, picture.Pixels[static_cast<std::size_t>(walk.First + u * walk.AcrossStep + v * walk.DownStep)]);
                cell = dark;
            } else {
                cell = Mean(picture, walk, column, row);
            }
        }
    }
    return out;
}

}  // namespace tavrik
