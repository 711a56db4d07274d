#include "prepare/halftone.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace tavrik {
namespace {

DotLightness Uniform(std::uint8_t value) {
    DotLightness lightness{};
    lightness.fill(value);
    return lightness;
}

int Dark(const DotBits& dots) { return static_cast<int>(std::count(dots.begin(), dots.end(), true)); }

constexpr Dither kMethods[] = {Dither::None, Dither::FloydSteinberg, Dither::Atkinson, Dither::Ordered};

TEST(Halftone, BlackIsAllSetAndWhiteNoneWhateverTheMethod) {
    for (const Dither method : kMethods) {
        SCOPED_TRACE(static_cast<int>(method));
        EXPECT_EQ(Dark(Halftone(Uniform(0), {50, method, false})), kDisplayDots);
        EXPECT_EQ(Dark(Halftone(Uniform(255), {50, method, false})), 0);
        EXPECT_EQ(Dark(Halftone(Uniform(0), {50, method, true})), 0);
    }
}

// A dot is dark when it is darker than the threshold's share of white.
TEST(Halftone, TheThresholdIsAShareOfWhite) {
    struct Row {
        int percent;
        std::uint8_t value;
        bool dark;
    };
    const Row rows[] = {{50, 127, true}, {50, 128, false}, {0, 0, false}, {100, 254, true}, {100, 255, false},
                        {30, 76, true},  {30, 77, false},  {1, 2, true},  {1, 3, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.percent) + "% on " + std::to_string(row.value));
        DotLightness lightness = Uniform(255);
        lightness[100] = row.value;
        const DotBits dots = Halftone(lightness, {row.percent, Dither::None, false});
        EXPECT_EQ(dots[100], row.dark);
        EXPECT_EQ(Dark(dots), row.dark ? 1 : 0);
    }
}

// Error diffusion keeps a grey's share of dark dots; Atkinson passes on only
// three quarters of each error, so light greys lose their few dark dots.
TEST(Halftone, DiffusionKeepsTheShareOfDarkDots) {
    for (const std::uint8_t value : {32, 64, 128, 192}) {
        SCOPED_TRACE(static_cast<int>(value));
        const double share = 1.0 - value / 255.0;
        EXPECT_NEAR(Dark(Halftone(Uniform(value), {50, Dither::FloydSteinberg, false})), share * kDisplayDots,
                    0.01 * kDisplayDots);
        EXPECT_NEAR(Dark(Halftone(Uniform(value), {50, Dither::Ordered, false})), share * kDisplayDots,
                    0.02 * kDisplayDots);
    }
    EXPECT_NEAR(Dark(Halftone(Uniform(128), {50, Dither::Atkinson, false})), kDisplayDots / 2.0, 0.02 * kDisplayDots);
    EXPECT_LT(Dark(Halftone(Uniform(240), {50, Dither::Atkinson, false})),
              Dark(Halftone(Uniform(240), {50, Dither::FloydSteinberg, false})));
}

// The ordered matrix is moved by the threshold, so a lower one gives fewer dark dots.
TEST(Halftone, TheThresholdMovesTheOrderedMatrix) {
    const DotLightness grey = Uniform(128);
    EXPECT_LT(Dark(Halftone(grey, {30, Dither::Ordered, false})), Dark(Halftone(grey, {50, Dither::Ordered, false})));
    EXPECT_GT(Dark(Halftone(grey, {70, Dither::Ordered, false})), Dark(Halftone(grey, {50, Dither::Ordered, false})));
}

}  // namespace
}  // namespace tavrik
