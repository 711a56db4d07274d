/*
 * Flattens 8-bit RGBA onto black or white and turns each pixel into one grey level by way of
 * linear light. Calls share one pair of 256-entry tables, built on first use and constant
 * afterwards. One takes a flattened sample to linear light; the other takes the weighted sum of
 * the three channels back to a level, by interpolation between neighbouring entries.
 */
#include "picture/rgba_grey.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <vector>

#include "toolkit/errors.h"

namespace tavrik {
namespace {

double Linear(double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); }
double Encoded(double y) { return y <= 0.0031308 ? 12.92 * y : 1.055 * std::pow(y, 1 / 2.4) - 0.055; }

// libvips' tables: the linear light of each 8-bit level, and the level of each
// 255th of linear light, between which a luminance is interpolated.
struct Curves {
    std::array<double, 256> ToLinear{};
    std::array<double, 256> ToLevel{};
    Curves() {
        for (std::size_t v = 0; v < ToLinear.size(); ++v) {
            ToLinear[v] = Linear(static_cast<double>(v) / 255);
            ToLevel[v] = static_cast<double>(std::lround(255 * Encoded(static_cast<double>(v) / 255)));
        }
    }
};

const Curves& TheCurves() {
    static const Curves curves;
    return curves;
}

}  // namespace

GreyPicture GreyOfRgba(int width, int height, std::span<const std::uint8_t> rgba, BackgroundTone background) {
    const auto pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    if (width < 0 || height < 0 || rgba.size() != 4 * pixels)
        throw Exception("The picture's pixels are not 4 bytes each");
    const Curves& curves = TheCurves();
    const int behind = background == BackgroundTone::Black ? 0 : 255;
    GreyPicture grey{width, height, std::vector<std::uint8_t>(pixels)};
    for (std::size_t i = 0; i < pixels; ++i) {
        const std::uint8_t* p = &rgba[4 * i];
        // On the background as libvips flattens 8-bit samples, each kept in 8 bits.
        const auto laid = [&](std::uint8_t c) {
            // The division drops the fraction: 200 at alpha 128 on white is (25600 + 32385) / 255,
            // so entry 227. Alpha 0 leaves just the background.
            return curves.ToLinear[static_cast<std::size_t>((c * p[3] + behind * (255 - p[3])) / 255)];
        };
        const double y = 255 * (0.2 * laid(p[0]) + 0.7 * laid(p[1]) + 0.1 * laid(p[2]));
        // At most 254, so that step + 1 stays inside the table; white still reaches entry 255,
        // with a fraction of about 1.
        const auto step = static_cast<std::size_t>(std::clamp(static_cast<int>(y), 0, 254));
        const double level =
            curves.ToLevel[step] + (curves.ToLevel[step + 1] - curves.ToLevel[step]) * (y - static_cast<double>(step));
        grey.Pixels[i] = static_cast<std::uint8_t>(std::lround(level));
    }
    return grey;
}

}  // namespace tavrik
