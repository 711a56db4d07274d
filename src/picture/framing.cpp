#include "picture/framing.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "picture/resample.h"

namespace tavrik {
namespace {

Placement PlacementOf(PixelSize size, const PrepareChoices& choices) {
    double sx = static_cast<double>(kDisplayColumns) / size.Width;
    double sy = static_cast<double>(kDisplayRows) / size.Height;
    if (choices.Frame == Framing::Fit) sx = sy = std::min(sx, sy);
    if (choices.Frame == Framing::Fill) sx = sy = std::max(sx, sy);
    sx = sx * choices.ZoomPercent / 100;
    sy = sy * choices.ZoomPercent / 100;
    return {(kDisplayColumns - size.Width * sx) / 2 + choices.OffsetX,
            (kDisplayRows - size.Height * sy) / 2 + choices.OffsetY, sx, sy};
}

// Contrast turns about mid grey, by (200 + 2c) / (200 - c): flat at -100,
// unchanged at 0, four times as steep at 100; brightness then adds its share
// of white. Plain arithmetic, so that every machine rounds alike.
std::array<std::uint8_t, 256> ToneCurve(int brightness, int contrast) {
    const double steep = (200.0 + 2.0 * contrast) / (200.0 - contrast);
    std::array<std::uint8_t, 256> curve{};
    for (int v = 0; v < 256; ++v) {
        const double toned = 127.5 + (v - 127.5) * steep + 2.55 * brightness;
        curve[static_cast<std::size_t>(v)] = static_cast<std::uint8_t>(std::clamp(std::lround(toned), 0L, 255L));
    }
    return curve;
}

}  // namespace

DotLightness FramedLightness(const WorkingPicture& picture, const PrepareChoices& choices) {
    const bool darkest = choices.ThinLines;
    const GreyPicture& source = darkest && !picture.Darkest.Pixels.empty() ? picture.Darkest : picture.Picture;
    const Orientation orientation{choices.Rotation, choices.Mirror};
    const std::vector<std::uint8_t> dots =
        Resampled(source, orientation, PlacementOf(OrientedSize(source, orientation), choices), kDisplayColumns,
                  kDisplayRows, darkest);
    const std::array<std::uint8_t, 256> curve = ToneCurve(choices.Brightness, choices.Contrast);
    DotLightness lightness{};
    std::transform(dots.begin(), dots.end(), lightness.begin(), [&](std::uint8_t v) { return curve[v]; });
    return lightness;
}

DotBits PreparedDots(const WorkingPicture& picture, const PrepareChoices& choices) {
    return Halftone(FramedLightness(picture, choices), choices.Halftone);
}

}  // namespace tavrik
