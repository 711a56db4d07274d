#include "picture/framing.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "picture/method_pick.h"
#include "picture/resample.h"
#include "picture/tone_stretch.h"

namespace tavrik {
namespace {

bool Whole(double scale) { return scale == std::floor(scale); }

// Fit's scale: a picture no larger than the display by the largest whole
// number that fits, so that each pixel becomes a square of dots, not a blur.
double FitScale(PixelSize size) {
    const double scale =
        std::min(static_cast<double>(kDisplayColumns) / size.Width, static_cast<double>(kDisplayRows) / size.Height);
    return scale >= 1 ? std::floor(scale) : scale;
}

Placement PlacementOf(PixelSize size, const PrepareChoices& choices) {
    double sx = static_cast<double>(kDisplayColumns) / size.Width;
    double sy = static_cast<double>(kDisplayRows) / size.Height;
    if (choices.Frame == Framing::Fit) sx = sy = FitScale(size);
    if (choices.Frame == Framing::Fill) sx = sy = std::max(sx, sy);
    sx = sx * choices.ZoomPercent / 100;
    sy = sy * choices.ZoomPercent / 100;
    double left = (kDisplayColumns - size.Width * sx) / 2;
    double top = (kDisplayRows - size.Height * sy) / 2;
    // Whole squares stay whole only on whole dots.
    if (choices.Frame == Framing::Fit && Whole(sx)) {
        left = std::floor(left);
        top = std::floor(top);
    }
    return {left + choices.OffsetX, top + choices.OffsetY, sx, sy};
}

// Whether the picture covers dot k along an axis wholly.
bool CoversWhole(int k, double start, double length) {
    constexpr double kSlack = 1e-9;
    return start <= k + kSlack && k + 1 <= start + length + kSlack;
}

// The dots the picture covers wholly, or where it covers none so, those it
// covers at all: the tones stretched are the picture's, not the background's.
GreyCounts FramedCounts(const std::vector<std::uint8_t>& dots, PixelSize size, const Placement& at) {
    GreyCounts whole{}, touched{};
    bool any = false;
    for (int y = 0; y < kDisplayRows; ++y) {
        const bool rowWhole = CoversWhole(y, at.Top, size.Height * at.ScaleY);
        const bool rowTouched = y + 1 > at.Top && y < at.Top + size.Height * at.ScaleY;
        for (int x = 0; x < kDisplayColumns; ++x) {
            const std::uint8_t dot = dots[static_cast<std::size_t>(y) * kDisplayColumns + static_cast<std::size_t>(x)];
            if (rowWhole && CoversWhole(x, at.Left, size.Width * at.ScaleX)) {
                ++whole[dot];
                any = true;
            }
            if (rowTouched && x + 1 > at.Left && x < at.Left + size.Width * at.ScaleX) ++touched[dot];
        }
    }
    return any ? whole : touched;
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
    const PixelSize size = OrientedSize(source, orientation);
    const Placement placement = PlacementOf(size, choices);
    const std::uint8_t background = choices.Background == BackgroundTone::Black ? 0 : 255;
    const std::vector<std::uint8_t> dots =
        Resampled(source, orientation, placement, kDisplayColumns, kDisplayRows, darkest, background);
    const std::array<std::uint8_t, 256> tone = ToneCurve(choices.Brightness, choices.Contrast);
    std::array<std::uint8_t, 256> curve = tone;
    if (choices.StretchTones) {
        const std::array<std::uint8_t, 256> stretch = StretchCurve(TonesOf(FramedCounts(dots, size, placement)));
        for (std::size_t v = 0; v < curve.size(); ++v) curve[v] = tone[stretch[v]];
    }
    DotLightness lightness{};
    std::transform(dots.begin(), dots.end(), lightness.begin(), [&](std::uint8_t v) { return curve[v]; });
    return lightness;
}

Placement FramedPlacement(const WorkingPicture& picture, const PrepareChoices& choices) {
    return PlacementOf(OrientedSize(picture.Picture, {choices.Rotation, choices.Mirror}), choices);
}

HalftoneOptions HalftoneOf(const WorkingPicture& picture, const PrepareChoices& choices) {
    HalftoneOptions options = choices.Halftone;
    if (choices.PickMethod) options.Method = PickedMethod(picture.Picture);
    return options;
}

PrepareChoices WithMethodShown(const WorkingPicture& picture, const PrepareChoices& choices) {
    PrepareChoices shown = choices;
    shown.Halftone = HalftoneOf(picture, choices);
    shown.PickMethod = false;
    return shown;
}

DotBits PreparedDots(const WorkingPicture& picture, const PrepareChoices& choices) {
    return Halftone(FramedLightness(picture, choices), HalftoneOf(picture, choices));
}

}  // namespace tavrik
