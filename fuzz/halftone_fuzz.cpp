// libFuzzer target: Halftone on a picture and options made from the input,
// against what each method must keep whatever the picture: exact models of the
// per-dot methods in integers, and for error diffusion its conserved darkness,
// its direction of travel and its clean black and white.
//
// Input: byte 0 the threshold (mod 101), byte 1 the method (bits 0-1), invert
// (bit 2) and how the rest makes the picture (bits 3-4), bytes 2-3 one dot to
// change, the rest the picture.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "display/geometry.h"
#include "picture/halftone.h"
#include "support.h"

namespace {

using tavrik::Dither;
using tavrik::DotBits;
using tavrik::DotLightness;
using tavrik::kDisplayColumns;
using tavrik::kDisplayDots;
using tavrik::kDisplayRows;

// The standard 8 x 8 Bayer matrix.
constexpr int kBayer[8][8] = {
    {0, 32, 8, 40, 2, 34, 10, 42},    {48, 16, 56, 24, 50, 18, 58, 26}, {12, 44, 4, 36, 14, 46, 6, 38},
    {60, 28, 52, 20, 62, 30, 54, 22}, {3, 35, 11, 43, 1, 33, 9, 41},    {51, 19, 59, 27, 49, 17, 57, 25},
    {15, 47, 7, 39, 13, 45, 5, 37},   {63, 31, 55, 23, 61, 29, 53, 21},
};

struct Share {
    int Dx;
    int Dy;
    double Part;
};
constexpr Share kFloydSteinberg[] = {{1, 0, 7 / 16.0}, {-1, 1, 3 / 16.0}, {0, 1, 5 / 16.0}, {1, 1, 1 / 16.0}};
constexpr Share kAtkinson[] = {{1, 0, 1 / 8.0}, {2, 0, 1 / 8.0}, {-1, 1, 1 / 8.0},
                               {0, 1, 1 / 8.0}, {1, 1, 1 / 8.0}, {0, 2, 1 / 8.0}};

// How many dots' worth of error falls off the edges (or, for Atkinson, is
// never passed on) if every dot's error were one.
double LostShares(std::span<const Share> shares) {
    double lost = 0;
    for (int y = 0; y < kDisplayRows; ++y) {
        for (int x = 0; x < kDisplayColumns; ++x) {
            double kept = 0;
            for (const Share& share : shares) {
                const int nx = x + share.Dx;
                if (nx >= 0 && nx < kDisplayColumns && y + share.Dy < kDisplayRows) kept += share.Part;
            }
            lost += 1 - kept;
        }
    }
    return lost;
}

// The dot loops count in int, as the display's sizes are.
std::size_t Dot(int i) { return static_cast<std::size_t>(i); }

DotLightness MakePicture(int form, const std::uint8_t* data, std::size_t size) {
    DotLightness picture{};
    picture.fill(255);
    if (size == 0) return picture;
    switch (form) {
    case 0:  // a byte a dot, over again
        for (int i = 0; i < kDisplayDots; ++i) picture[Dot(i)] = data[static_cast<std::size_t>(i) % size];
        break;
    case 1:  // a bit a dot, black or white only
        for (int i = 0; i < kDisplayDots; ++i) {
            const std::size_t bit = static_cast<std::size_t>(i) % (size * 8);
            picture[Dot(i)] = (data[bit / 8] >> (bit % 8) & 1) != 0 ? 0 : 255;
        }
        break;
    case 2:  // one grey
        picture.fill(data[0]);
        break;
    default: {  // runs, as pairs of a grey and the run's length less one, over again
        const std::size_t pairs = std::max<std::size_t>(size / 2, 1);
        for (std::size_t i = 0, pair = 0; i < kDisplayDots; ++pair) {
            const std::size_t at = pair % pairs * 2;
            const int length = 1 + (at + 1 < size ? data[at + 1] : 0);
            for (int n = 0; n < length && i < kDisplayDots; ++n) picture[i++] = data[at];
        }
        break;
    }
    }
    return picture;
}

// A dot darker than percent of white: 100 L < 255 percent, in integers.
bool ThresholdDark(int lightness, int percent) { return 100 * lightness < 255 * percent; }

// L < (b + 1/2) 255/64 + 255 percent/100 - 255/2, times 12800 and over 20: an
// odd number against an even one, so never a tie that rounding could tip.
bool OrderedDark(int lightness, int percent, int x, int y) {
    return 640 * lightness < 1275 * (2 * kBayer[y % 8][x % 8] + 1) + 1632 * percent - 81600;
}

// Whether a change at dot `from` can reach dot `to`: along its row to the right,
// and down a row at most one dot further left at each row, for both weightings.
bool Reaches(Dither method, int from, int to) {
    if (method == Dither::None || method == Dither::Ordered) return from == to;
    const int fx = from % kDisplayColumns, fy = from / kDisplayColumns;
    const int tx = to % kDisplayColumns, ty = to / kDisplayColumns;
    if (ty == fy) return tx >= fx;
    return ty > fy && tx >= fx - (ty - fy);
}

int Dark(const DotBits& dots) { return static_cast<int>(std::count(dots.begin(), dots.end(), true)); }

// Each error lies in [T - 255, T]: a dark dot's value is below T, a light one's
// at most 255 plus its share of errors within the range. The error that leaves
// is the darkness gained, so the dark dots differ from the picture's darkness
// by at most that range times the lost shares.
void CheckDarkness(const DotLightness& picture, const DotBits& dots, double threshold, double lost) {
    double darkness = kDisplayDots;
    for (const std::uint8_t lightness : picture) darkness -= lightness / 255.0;
    const double slack = 1e-6;
    const int dark = Dark(dots);
    FUZZ_CHECK(dark >= darkness - (255 - threshold) * lost / 255 - slack);
    FUZZ_CHECK(dark <= darkness + threshold * lost / 255 + slack);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4) return 0;
    const int percent = data[0] % 101;
    const auto method = static_cast<Dither>(data[1] & 3);
    const bool invert = (data[1] & 4) != 0;
    const int form = data[1] >> 3 & 3;
    const int changed_at = (data[2] << 8 | data[3]) % kDisplayDots;
    const DotLightness picture = MakePicture(form, data + 4, size - 4);

    const DotBits got = tavrik::Halftone(picture, {percent, method, invert});
    const DotBits other = tavrik::Halftone(picture, {percent, method, !invert});
    for (int i = 0; i < kDisplayDots; ++i) FUZZ_CHECK(got[Dot(i)] != other[Dot(i)]);
    const DotBits& dots = invert ? other : got;

    DotLightness changed = picture;
    changed[Dot(changed_at)] = static_cast<std::uint8_t>(255 - changed[Dot(changed_at)]);
    const DotBits changed_dots = tavrik::Halftone(changed, {percent, method, false});
    for (int i = 0; i < kDisplayDots; ++i)
        if (!Reaches(method, changed_at, i)) FUZZ_CHECK(changed_dots[Dot(i)] == dots[Dot(i)]);

    switch (method) {
    case Dither::None:
        for (int i = 0; i < kDisplayDots; ++i) FUZZ_CHECK(dots[Dot(i)] == ThresholdDark(picture[Dot(i)], percent));
        break;
    case Dither::Ordered:
        for (int i = 0; i < kDisplayDots; ++i)
            FUZZ_CHECK(dots[Dot(i)] == OrderedDark(picture[Dot(i)], percent, i % kDisplayColumns, i / kDisplayColumns));
        break;
    case Dither::FloydSteinberg:
    case Dither::Atkinson: {
        static const double kLostFloydSteinberg = LostShares(kFloydSteinberg);
        static const double kLostAtkinson = LostShares(kAtkinson);
        const double lost = method == Dither::FloydSteinberg ? kLostFloydSteinberg : kLostAtkinson;
        const double threshold = percent * 255.0 / 100;
        CheckDarkness(picture, dots, threshold, lost);
        CheckDarkness(changed, changed_dots, threshold, lost);
        // Black and white leave no error: each dot stays as it is, black dark
        // unless the threshold is 0.
        const bool two_level = std::all_of(picture.begin(), picture.end(), [](int v) { return v == 0 || v == 255; });
        const bool has_black = std::find(picture.begin(), picture.end(), 0) != picture.end();
        if (two_level && (percent > 0 || !has_black))
            for (int i = 0; i < kDisplayDots; ++i) FUZZ_CHECK(dots[Dot(i)] == (picture[Dot(i)] == 0));
        break;
    }
    }
    return 0;
}
