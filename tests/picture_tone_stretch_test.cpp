/*
 * Checks the two halves of a contrast stretch: finding a dark and a light tone from counts of
 * greys, and building the 256-entry curve that takes those tones to black and white. The tables
 * run the halves separately, so the curve is tested on tones written by hand, not on those TonesOf
 * returns.
 */
#include "picture/tone_stretch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavrik {
namespace {

// Starts from zero counts and adds, so a grey listed twice gets the sum of its pixels.
GreyCounts CountsOf(const std::vector<std::pair<int, std::int64_t>>& greys) {
    GreyCounts counts{};
    for (const auto& [grey, pixels] : greys) counts[static_cast<std::size_t>(grey)] += pixels;
    return counts;
}

TEST(ToneStretch, TheTonesAreTheMeansOfTheDarkAndTheLightSide) {
    GreyCounts ramp{};
    ramp.fill(3);
    struct Row {
        std::string Name;
        GreyCounts Counts;
        ToneRange Tones;
    };
    // The means are weighted by pixels: the two clusters give (40 * 5 + 50 * 5) / 10 = 45 and (200
    // + 210 * 3) / 4 = 207.5. With no pixels there is no mean, and the full range is expected.
    const std::vector<Row> rows = {
        {"black and white", CountsOf({{0, 10}, {255, 30}}), {0, 255}},
        // The split settles between the two clusters, whatever their sizes.
        {"two clusters", CountsOf({{40, 5}, {50, 5}, {200, 1}, {210, 3}}), {45, 207.5}},
        // Every grey alike: the split at mid grey, each half's mean.
        {"a ramp", ramp, {63.5, 191.5}},
        {"one tone", CountsOf({{77, 100}}), {77, 77}},
        {"nothing", GreyCounts{}, {0, 255}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        EXPECT_EQ(TonesOf(row.Counts), row.Tones);
    }
}

TEST(ToneStretch, TheCurveTakesTheTonesToBlackAndWhite) {
    struct Row {
        std::string Name;
        ToneRange Tones;
        std::vector<std::pair<int, int>> Points;  // grey, and what it becomes
    };
    // For tones 120 and 125 the middle is 122.5, so grey 107 becomes 127.5 - 15.5 * 8 = 3.5,
    // rounded to 4. For 0 and 10 the slope of 8 starts at black instead, so 16 becomes 128.
    const std::vector<Row> rows = {
        {"a ramp's tones", {63.5, 191.5}, {{0, 0}, {63, 0}, {64, 1}, {127, 127}, {128, 128}, {191, 254}, {192, 255}}},
        {"the whole range", {0, 255}, {{0, 0}, {1, 1}, {128, 128}, {255, 255}}},
        {"one tone, kept", {120, 120}, {{0, 0}, {119, 119}, {120, 120}, {255, 255}}},
        // At most eight times as steep, about the tones' middle.
        {"too close", {120, 125}, {{106, 0}, {107, 4}, {122, 124}, {138, 252}, {139, 255}}},
        {"too close by black", {0, 10}, {{0, 0}, {16, 128}, {32, 255}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        const auto curve = StretchCurve(row.Tones);
        for (const auto& [grey, stretched] : row.Points)
            EXPECT_EQ(curve[static_cast<std::size_t>(grey)], stretched) << grey;
        for (std::size_t v = 1; v < curve.size(); ++v) ASSERT_LE(curve[v - 1], curve[v]) << "never reversed at " << v;
    }
}

}  // namespace
}  // namespace tavrik
