#include "picture/halftone.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "display/geometry.h"
#include "picture/framing.h"

namespace tavrik {
namespace {

constexpr auto kColumns = static_cast<std::size_t>(kDisplayColumns);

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
    for (const std::uint8_t value : {std::uint8_t{32}, std::uint8_t{64}, std::uint8_t{128}, std::uint8_t{192}}) {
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

// A diffused value that lands on the threshold stays light, as a lightness on it
// does: a dark 120 passes 7/16 of its 120 on and lifts 75 to 127.5; a dark 124
// passes an eighth on and lifts 112 there. One less, and the dot is dark.
TEST(Halftone, ADiffusedValueOnTheThresholdStaysLight) {
    struct Row {
        Dither method;
        std::uint8_t first;
        std::uint8_t second;
        bool second_dark;
    };
    const Row rows[] = {{Dither::FloydSteinberg, 120, 75, false},
                        {Dither::FloydSteinberg, 120, 74, true},
                        {Dither::Atkinson, 124, 112, false},
                        {Dither::Atkinson, 124, 111, true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.first) + ", " + std::to_string(row.second));
        DotLightness lightness = Uniform(255);
        lightness[0] = row.first;
        lightness[1] = row.second;
        const DotBits dots = Halftone(lightness, {50, row.method, false});
        EXPECT_TRUE(dots[0]);
        EXPECT_EQ(dots[1], row.second_dark);
    }
}

// The ordered matrix is moved by the threshold, so a lower one gives fewer dark dots.
TEST(Halftone, TheThresholdMovesTheOrderedMatrix) {
    const DotLightness grey = Uniform(128);
    EXPECT_LT(Dark(Halftone(grey, {30, Dither::Ordered, false})), Dark(Halftone(grey, {50, Dither::Ordered, false})));
    EXPECT_GT(Dark(Halftone(grey, {70, Dither::Ordered, false})), Dark(Halftone(grey, {50, Dither::Ordered, false})));
}

// The golden patterns: a heading, the picture in hex, then each case ("ordered 35")
// as 48 rows of '#' (dark) and '.'.
struct Golden {
    DotLightness picture{};
    std::map<std::pair<std::string, int>, std::vector<std::string>> patterns;
};

Golden ReadGolden(const char* path) {
    std::ifstream in(path);
    Golden golden;
    std::vector<std::string>* rows = nullptr;
    int picture_row = -1;
    for (std::string line; std::getline(in, line);) {
        if (line == "picture") {
            picture_row = 0;
        } else if (picture_row < 0) {
            continue;  // the heading
        } else if (picture_row < kDisplayRows) {
            for (std::size_t x = 0; x < kColumns; ++x)
                golden.picture[static_cast<std::size_t>(picture_row) * kColumns + x] =
                    static_cast<std::uint8_t>(std::stoi(line.substr(2 * x, 2), nullptr, 16));
            ++picture_row;
        } else if (const auto space = line.find(' '); space != std::string::npos) {
            rows = &golden.patterns[{line.substr(0, space), std::stoi(line.substr(space + 1))}];
        } else if (rows != nullptr) {
            rows->push_back(line);
        }
    }
    return golden;
}

// Empty when the dots are the pattern; else where they first part, the two rows
// one above the other and a caret under the dot.
std::string Difference(const std::vector<std::string>& expected, const DotBits& dots, bool invert) {
    if (expected.size() != kDisplayRows) return "the pattern has " + std::to_string(expected.size()) + " rows";
    int differ = 0;
    std::ostringstream first;
    for (std::size_t y = 0; y < expected.size(); ++y) {
        std::string got;
        for (std::size_t x = 0; x < kColumns; ++x) got += dots[y * kColumns + x] ? '#' : '.';
        std::string want = expected[y];
        if (invert)
            for (char& dot : want) dot = dot == '#' ? '.' : '#';
        for (std::size_t x = 0; x < kColumns; ++x) {
            if (x < want.size() && want[x] == got[x]) continue;
            if (differ++ == 0)
                first << "row " << y << ", column " << x << "\nexpected " << want << "\ngot      " << got << "\n"
                      << std::string(9 + x, ' ') << "^";
        }
    }
    return differ == 0 ? "" : std::to_string(differ) + " dots differ, the first at " + first.str();
}

// Each method on a gradient and flat greys, at the middle threshold and off it,
// against tests/fixtures/halftone_golden.py's working of the textbook
// algorithms: a changed weight, matrix or threshold moves dots.
TEST(Halftone, EachMethodMakesTheTextbookPattern) {
    const Golden golden = ReadGolden(TAVRIK_HALFTONE_GOLDEN);
    const std::pair<const char*, Dither> methods[] = {{"none", Dither::None},
                                                      {"floyd-steinberg", Dither::FloydSteinberg},
                                                      {"atkinson", Dither::Atkinson},
                                                      {"ordered", Dither::Ordered}};
    for (const int percent : {50, 35}) {
        for (const auto& [name, method] : methods) {
            SCOPED_TRACE(std::string(name) + " at " + std::to_string(percent) + "%");
            const auto pattern = golden.patterns.find({name, percent});
            ASSERT_NE(pattern, golden.patterns.end()) << "not in " << TAVRIK_HALFTONE_GOLDEN;
            for (const bool invert : {false, true}) {
                EXPECT_EQ(Difference(pattern->second, Halftone(golden.picture, {percent, method, invert}), invert), "")
                    << (invert ? "inverted" : "");
            }
        }
    }
}

// Prepare's defaults on a low-contrast picture of the display's size, its
// tones stretched and then each method, against
// tests/fixtures/tone_stretch_golden.py's working: a changed split, mean or
// rounding of the stretch moves dots.
TEST(Halftone, EachMethodOnStretchedTonesMakesTheIndependentPattern) {
    const Golden golden = ReadGolden(TAVRIK_TONE_STRETCH_GOLDEN);
    WorkingPicture picture;
    picture.Picture = {kDisplayColumns, kDisplayRows, {golden.picture.begin(), golden.picture.end()}};
    const std::pair<const char*, Dither> methods[] = {{"none", Dither::None},
                                                      {"floyd-steinberg", Dither::FloydSteinberg},
                                                      {"atkinson", Dither::Atkinson},
                                                      {"ordered", Dither::Ordered}};
    for (const auto& [name, method] : methods) {
        SCOPED_TRACE(name);
        const auto pattern = golden.patterns.find({name, 50});
        ASSERT_NE(pattern, golden.patterns.end()) << "not in " << TAVRIK_TONE_STRETCH_GOLDEN;
        PrepareChoices choices;
        choices.PickMethod = false;
        choices.Halftone.Method = method;
        EXPECT_EQ(Difference(pattern->second, PreparedDots(picture, choices), false), "");
    }
    // A ramp is no drawing: the default dithers it as Atkinson does.
    EXPECT_EQ(Difference(golden.patterns.at({"atkinson", 50}), PreparedDots(picture, {}), false), "");
}

}  // namespace
}  // namespace tavrik
