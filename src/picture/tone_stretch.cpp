#include "picture/tone_stretch.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numeric>

namespace tavrik {
namespace {

struct Side {
    std::int64_t Pixels = 0;
    double Sum = 0;
    double Mean(double otherwise) const { return Pixels == 0 ? otherwise : Sum / static_cast<double>(Pixels); }
};

// The greys below `split`, and those from it up.
std::array<Side, 2> Split(const GreyCounts& counts, double split) {
    std::array<Side, 2> sides{};
    for (std::size_t grey = 0; grey < counts.size(); ++grey) {
        Side& side = sides[static_cast<double>(grey) < split ? 0 : 1];
        side.Pixels += counts[grey];
        side.Sum += static_cast<double>(counts[grey]) * static_cast<double>(grey);
    }
    return sides;
}

}  // namespace

ToneRange TonesOf(const GreyCounts& counts) {
    const Side all = Split(counts, 256)[0];
    if (all.Pixels == 0) return {};
    const double mean = all.Mean(0);
    ToneRange range{mean, mean};
    // Lloyd's iteration from the mean: each step moves the split to halfway
    // between the two sides' means, and on integer greys it settles within
    // as many steps as there are greys.
    double split = mean;
    for (std::size_t step = 0; step < counts.size(); ++step) {
        const std::array<Side, 2> sides = Split(counts, split);
        const ToneRange next{sides[0].Mean(mean), sides[1].Mean(mean)};
        if (next == range) break;
        range = next;
        split = (range.Dark + range.Light) / 2;
    }
    return range;
}

std::array<std::uint8_t, 256> StretchCurve(ToneRange range) {
    std::array<std::uint8_t, 256> curve{};
    std::iota(curve.begin(), curve.end(), std::uint8_t{0});
    if (range.Light <= range.Dark) return curve;
    // Too narrow a range is widened about its middle, within black and white.
    const double least = 255.0 / kMostStretch;
    double dark = range.Dark, light = range.Light;
    if (light - dark < least) {
        dark = std::clamp((dark + light - least) / 2, 0.0, 255.0 - least);
        light = dark + least;
    }
    for (int v = 0; v < 256; ++v) {
        const double stretched = (v - dark) * 255.0 / (light - dark);
        curve[static_cast<std::size_t>(v)] = static_cast<std::uint8_t>(std::clamp(std::lround(stretched), 0L, 255L));
    }
    return curve;
}

}  // namespace tavrik
