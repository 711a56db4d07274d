/*
 * Decides which dots of a framed picture are dark. Halftone turns the percentage into a lightness
 * and passes it to a plain comparison, an error diffusion driven by a table of shares, or an
 * ordered pattern. All three compare strictly, so a dot exactly at its threshold stays light.
 * Inversion comes last, on the finished dots, and so does not disturb the diffusion.
 */
#include "picture/halftone.h"

#include <cstddef>
#include <vector>

namespace tavrik {
namespace {

constexpr double kWhite = 255.0;

struct Share {
    int Dx;
    int Dy;
    double Part;
};

// Where each dot's error goes; Atkinson passes on only three quarters of it,
// which keeps dark and light areas clean at the cost of some grey.
const std::vector<Share> kFloydSteinberg{{1, 0, 7 / 16.0}, {-1, 1, 3 / 16.0}, {0, 1, 5 / 16.0}, {1, 1, 1 / 16.0}};
const std::vector<Share> kAtkinson{{1, 0, 1 / 8.0}, {2, 0, 1 / 8.0}, {-1, 1, 1 / 8.0},
                                   {0, 1, 1 / 8.0}, {1, 1, 1 / 8.0}, {0, 2, 1 / 8.0}};

// Callers keep x and y on the display, so the place is never negative.
std::size_t DotAt(int x, int y) {
    const int at = y * kDisplayColumns + x;
    return static_cast<std::size_t>(at);
}

// Works on a copy in floating point, because the carried error can take a value below 0 or above
// 255. The shares must point to dots not yet visited, that is to the right or in a lower row, or
// their error would arrive too late to count.
DotBits Diffuse(const DotLightness& lightness, double threshold, const std::vector<Share>& shares) {
    std::vector<double> value(lightness.begin(), lightness.end());
    DotBits dark{};
    for (int y = 0; y < kDisplayRows; ++y) {
        for (int x = 0; x < kDisplayColumns; ++x) {
            const std::size_t at = DotAt(x, y);
            dark[at] = value[at] < threshold;
            // At a threshold of 127.5, a lightness of 100 becomes dark with an error of 100, and
            // Floyd-Steinberg adds 43.75 of it to the dot on the right.
            const double error = value[at] - (dark[at] ? 0.0 : kWhite);
            for (const Share& share : shares) {
                const int nx = x + share.Dx;
                const int ny = y + share.Dy;
                // No test for ny below 0 is needed, as no share points upwards. Error that would
                // leave the display is dropped.
                if (nx >= 0 && nx < kDisplayColumns && ny < kDisplayRows) value[DotAt(nx, ny)] += error * share.Part;
            }
        }
    }
    return dark;
}

DotBits Ordered(const DotLightness& lightness, double threshold) {
    // The 8 x 8 Bayer matrix, from the 2 x 2 one by recursion.
    int bayer[8][8];
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            // The lowest bits of x and y end up as the highest bits of v, which sets neighbouring
            // dots far apart in level: the top left 2 x 2 corner reads 0, 32 and below it 48, 16.
            int v = 0;
            for (int bit = 0, xs = x, ys = y; bit < 3; ++bit, xs >>= 1, ys >>= 1)
                v = (v << 2) | (((xs ^ ys) & 1) << 1) | (ys & 1);
            bayer[y][x] = v;
        }
    }
    DotBits dark{};
    const double shift = threshold - kWhite / 2;
    for (int y = 0; y < kDisplayRows; ++y) {
        for (int x = 0; x < kDisplayColumns; ++x) {
            // The half step centres the 64 levels: with no shift they run from about 2 to 253, so
            // pure black is dark everywhere and pure white nowhere.
            const double level = (bayer[y % 8][x % 8] + 0.5) * kWhite / 64 + shift;
            dark[DotAt(x, y)] = lightness[DotAt(x, y)] < level;
        }
    }
    return dark;
}

}  // namespace

DotBits Halftone(const DotLightness& lightness, const HalftoneOptions& options) {
    const double threshold = options.ThresholdPercent * kWhite / 100;
    DotBits dots{};
    switch (options.Method) {
    case Dither::None:
        for (std::size_t i = 0; i < dots.size(); ++i) dots[i] = lightness[i] < threshold;
        break;
    case Dither::FloydSteinberg: dots = Diffuse(lightness, threshold, kFloydSteinberg); break;
    case Dither::Atkinson: dots = Diffuse(lightness, threshold, kAtkinson); break;
    case Dither::Ordered: dots = Ordered(lightness, threshold); break;
    }
    if (options.Invert)
        for (bool& dot : dots) dot = !dot;
    return dots;
}

}  // namespace tavrik
