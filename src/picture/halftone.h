#pragma once

#include <array>
#include <cstdint>

#include "display/geometry.h"

namespace tavrik {

// A picture framed to the display: the lightness of each dot, 0 black to 255
// white, top row first.
using DotLightness = std::array<std::uint8_t, kDisplayDots>;
// Each dot's bit, top row first: true is a set bit, a dark dot on the display.
using DotBits = std::array<bool, kDisplayDots>;

enum class Dither { None, FloydSteinberg, Atkinson, Ordered };

struct HalftoneOptions {
    int ThresholdPercent = 50;  // a dot darker than this much of white is dark
    Dither Method = Dither::None;
    bool Invert = false;  // set the light dots instead

    bool operator==(const HalftoneOptions&) const = default;
};

// Turns lightness into dots: each dot alone against the threshold, or with the
// error diffused to its neighbours, or against an 8 x 8 Bayer matrix moved by
// the threshold, so that grey areas keep their share of dark dots.
DotBits Halftone(const DotLightness& lightness, const HalftoneOptions& options);

}  // namespace tavrik
