#pragma once

#include <array>
#include <cstdint>

namespace tavrik {

// How many pixels of a picture hold each grey, 0 black to 255 white.
using GreyCounts = std::array<std::int64_t, 256>;

// A picture's dark and light tones: the mean grey of each, split where the
// two means meet, as a quantisation to two colours finds them. Most photos
// use only a part of the range; these say which part their subject takes.
struct ToneRange {
    double Dark = 0;
    double Light = 255;

    bool operator==(const ToneRange&) const = default;
};
ToneRange TonesOf(const GreyCounts& counts);

// A stretch never makes the greys more than this many times as steep, so that
// the noise of a nearly flat picture is not blown up into dots.
inline constexpr int kMostStretch = 8;

// The curve that takes `range` to black and white, each grey by its share
// of the way between them; a picture of one tone is left as it is.
std::array<std::uint8_t, 256> StretchCurve(ToneRange range);

}  // namespace tavrik
