/*
 * Scales, turns and mirrors grey pictures by averaging areas. CellsAlong works out once, for the
 * columns and for the rows, which source pixels a result cell overlaps and by what share;
 * RowResampler adds source rows into running sums by those shares, and Cells rounds the sums at
 * the end. A Walk reads a turned or mirrored picture in place by stepping through its memory. Rows
 * must be added in rising order, and Cells gives the full result once the rows from FirstRow up to
 * EndRow are in.
 */
#include "picture/resample.h"

#include <algorithm>
#include <cmath>

namespace tavrik {
namespace {

using Cell = RowResampler::Cell;

// Clamped while still a double, because converting one beyond the range of int64 is undefined; a
// cell far outside the picture lands on its nearer end.
std::int64_t Clamped(double value, std::int64_t count) {
    return static_cast<std::int64_t>(std::clamp(value, 0.0, static_cast<double>(count)));
}

std::int64_t TapEnd(const Cell& cell) { return cell.TapStart + static_cast<std::int64_t>(cell.Weights.size()); }

std::vector<Cell> CellsAlong(int cells, double start, double scale, std::int64_t pixels) {
    std::vector<Cell> out(static_cast<std::size_t>(cells));
    for (int k = 0; k < cells; ++k) {
        // Cell k spans a to b in source pixels. With start 0 and scale 0.4, cell 1 spans 2.5 to 5
        // and takes pixels 2, 3 and 4 with weights 0.2, 0.4 and 0.4. The scale must be above zero.
        const double a = (k - start) / scale, b = (k + 1 - start) / scale, length = b - a;
        Cell& cell = out[static_cast<std::size_t>(k)];
        cell.TapStart = Clamped(std::floor(a), pixels);
        for (std::int64_t s = cell.TapStart, end = Clamped(std::ceil(b), pixels); s < end; ++s) {
            const double overlap = std::min(static_cast<double>(s + 1), b) - std::max(static_cast<double>(s), a);
            cell.Weights.push_back(std::max(overlap, 0.0) / length);
            // Reaches about 1 for a cell wholly on the picture, less for one over its edge, and
            // stays 0 for one outside, which gets no weights.
            cell.Covered += cell.Weights.back();
        }
        // A pixel u belongs here when u + 0.5 is at least a and below b, so neighbouring cells
        // never share a centre. Enlarged twofold from 0, cell 0 spans 0 to 0.5 and holds none,
        // while cell 1 spans 0.5 to 1 and holds pixel 0.
        cell.FirstCentre = Clamped(std::ceil(a - 0.5), pixels);
        cell.EndCentre = std::max(cell.FirstCentre, Clamped(std::ceil(b - 0.5), pixels));
    }
    return out;
}

// The pixels a cell covers, each by its weight. Those between its first and
// last lie in it whole and weigh alike, so they are summed as integers first:
// a large picture's rows are shrunk several times faster so.
double WeightedSum(const Cell& cell, const std::uint8_t* first, std::ptrdiff_t step) {
    const auto taps = static_cast<std::ptrdiff_t>(cell.Weights.size());
    if (taps == 0) return 0;
    const double* weights = cell.Weights.data();
    const std::uint8_t* at = first + cell.TapStart * step;
    double sum = weights[0] * at[0];
    // With a single pixel the first and the last are the same one, and going on would count it
    // twice.
    if (taps == 1) return sum;
    const std::ptrdiff_t last = taps - 1;
    std::uint64_t inner = 0;
    for (std::ptrdiff_t k = 1; k < last; ++k) inner += at[k * step];
    if (taps > 2) sum += weights[1] * static_cast<double>(inner);
    return sum + weights[last] * at[last * step];
}

// The darkest of the pixels whose centres a cell holds, white where it holds none.
std::uint8_t Darkest(const Cell& cell, const std::uint8_t* first, std::ptrdiff_t step) {
    std::uint8_t dark = 255;
    for (std::int64_t u = cell.FirstCentre, end = cell.EndCentre; u < end; ++u)
        if (const std::uint8_t value = first[u * step]; value < dark) dark = value;
    return dark;
}

bool HoldsCentres(const Cell& cell) { return cell.FirstCentre < cell.EndCentre; }

// Where the oriented picture's (u, v) lies in the picture's pixels: First + u * AcrossStep + v * DownStep.
struct Walk {
    std::int64_t First, AcrossStep, DownStep;
};

// For a picture 3 wide and 2 high turned by 90, the walk is {3, -3, 1}: the first row reads pixels
// 3 and 0, the next 4 and 1, the last 5 and 2.
Walk WalkOf(const GreyPicture& picture, Orientation orientation) {
    const std::int64_t w = picture.Width, h = picture.Height;
    Walk walk{0, 1, w};
    switch (orientation.Rotation) {
    case 90: walk = {(h - 1) * w, -w, 1}; break;
    case 180: walk = {h * w - 1, -1, -w}; break;
    case 270: walk = {w - 1, w, -1}; break;
    default: break;
    }
    // Starts at the far end of the turned row and steps back. The walk above becomes {0, 3, 1},
    // whose first row reads 0 and 3. The turned width is needed here, not the picture's own.
    if (orientation.Mirror) {
        walk.First += (OrientedSize(picture, orientation).Width - 1) * walk.AcrossStep;
        walk.AcrossStep = -walk.AcrossStep;
    }
    return walk;
}

const std::uint8_t* RowStart(const GreyPicture& picture, const Walk& walk, std::int64_t v) {
    return picture.Pixels.data() + walk.First + v * walk.DownStep;
}

}  // namespace

PixelSize OrientedSize(const GreyPicture& picture, Orientation orientation) {
    if (orientation.Rotation == 90 || orientation.Rotation == 270) return {picture.Height, picture.Width};
    return {picture.Width, picture.Height};
}

GreyPicture Oriented(const GreyPicture& picture, Orientation orientation) {
    const PixelSize size = OrientedSize(picture, orientation);
    const Walk walk = WalkOf(picture, orientation);
    GreyPicture out{size.Width, size.Height, std::vector<std::uint8_t>(picture.Pixels.size())};
    auto to = out.Pixels.begin();
    for (std::int64_t v = 0; v < size.Height; ++v) {
        const std::uint8_t* row = RowStart(picture, walk, v);
        for (std::int64_t u = 0; u < size.Width; ++u) *to++ = row[u * walk.AcrossStep];
    }
    return out;
}

RowResampler::RowResampler(PixelSize size, Placement placement, int width, int height, bool darkest)
    : across_(CellsAlong(width, placement.Left, placement.ScaleX, size.Width)),
      down_(CellsAlong(height, placement.Top, placement.ScaleY, size.Height)),
      sums_(across_.size() * down_.size()),
      rowSums_(across_.size()) {
    // White is the start for a running minimum: any pixel can lower it.
    if (darkest) darkest_.assign(sums_.size(), 255);
    // Starts past the last row so that the minimum can lower it. Cells without weights are
    // skipped, since their clamped TapStart would stretch the range to rows nothing needs.
    firstRow_ = size.Height;
    for (const Cell& row : down_) {
        if (row.Weights.empty()) continue;
        firstRow_ = std::min(firstRow_, row.TapStart);
        endRow_ = std::max(endRow_, TapEnd(row));
    }
}

// nextRow_ moves past the result rows that end at or above v and never back, so a row added out of
// order would be lost to them.
void RowResampler::AddRow(std::int64_t v, const std::uint8_t* first, std::ptrdiff_t step) {
    while (nextRow_ < down_.size() && TapEnd(down_[nextRow_]) <= v) ++nextRow_;
    if (nextRow_ == down_.size() || down_[nextRow_].TapStart > v) return;
    // Summed across first, then down, as a cell's mean is the weighted mean
    // of its rows' means: the same sums in the same order whatever the rows.
    for (std::size_t i = 0; i < across_.size(); ++i) rowSums_[i] = WeightedSum(across_[i], first, step);
    // One source row can feed several result rows: many when enlarging, or the two on either side
    // of a border that cuts through it. Starts and ends never decrease from one result row to the
    // next, so the loop can stop at the first that begins below v, and the weight's index stays in
    // range.
    for (std::size_t j = nextRow_; j < down_.size() && down_[j].TapStart <= v; ++j) {
        const Cell& row = down_[j];
        const double weight = row.Weights[static_cast<std::size_t>(v - row.TapStart)];
        double* sums = sums_.data() + j * across_.size();
        for (std::size_t i = 0; i < across_.size(); ++i) sums[i] += weight * rowSums_[i];
        if (darkest_.empty() || v < row.FirstCentre || v >= row.EndCentre) continue;
        std::uint8_t* dark = darkest_.data() + j * across_.size();
        for (std::size_t i = 0; i < across_.size(); ++i) dark[i] = std::min(dark[i], Darkest(across_[i], first, step));
    }
}

// Asking for the darkest needs a resampler built with `darkest` set, as darkest_ is empty
// otherwise.
std::vector<std::uint8_t> RowResampler::Cells(bool darkest, std::uint8_t background) const {
    std::vector<std::uint8_t> out(sums_.size());
    for (std::size_t j = 0; j < down_.size(); ++j) {
        for (std::size_t i = 0; i < across_.size(); ++i) {
            const std::size_t at = j * across_.size() + i;
            // A cell without a centre in either direction, as happens when enlarging or beside the
            // picture, falls through to the mean instead of showing a false white.
            if (darkest && HoldsCentres(down_[j]) && HoldsCentres(across_[i])) {
                out[at] = darkest_[at];
                continue;
            }
            // The uncovered share is filled with background: a cell half over black pixels and
            // half over white background comes to 127.5 and is stored as 128. The clamp absorbs
            // small floating-point overshoot.
            const double sum = sums_[at] + (1 - across_[i].Covered * down_[j].Covered) * background;
            out[at] = static_cast<std::uint8_t>(std::clamp(std::lround(sum), 0L, 255L));
        }
    }
    return out;
}

std::vector<std::uint8_t> Resampled(const GreyPicture& picture, Orientation orientation, Placement placement, int width,
                                    int height, bool darkest, std::uint8_t background) {
    RowResampler resampler(OrientedSize(picture, orientation), placement, width, height, darkest);
    const Walk walk = WalkOf(picture, orientation);
    // Rows that no cell touches are never read, so a picture zoomed far past the edges costs just
    // the rows that show.
    for (std::int64_t v = resampler.FirstRow(); v < resampler.EndRow(); ++v)
        resampler.AddRow(v, RowStart(picture, walk, v), static_cast<std::ptrdiff_t>(walk.AcrossStep));
    return resampler.Cells(darkest, background);
}

}  // namespace tavrik
