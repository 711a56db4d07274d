#include "picture/resample.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace tavrik {
namespace {

TEST(Resampled, ACellTakesTheMeanOfWhatItCoversOrTheDarkestOfThePixelsCentredInIt) {
    // Ten pixels to three cells of 3 1/3 pixels each: a cell's edge falls
    // within a pixel, beside its centre or past it.
    const GreyPicture picture{10, 1, {200, 200, 200, 200, 200, 200, 0, 200, 200, 200}};
    const Placement placement{0, 0, 0.3, 1};
    // Pixel 6 lies two thirds in the second cell and a third in the last;
    // its centre, 6.5, is in the second.
    EXPECT_EQ(Resampled(picture, {}, placement, 3, 1, false), (std::vector<std::uint8_t>{200, 160, 180}));
    EXPECT_EQ(Resampled(picture, {}, placement, 3, 1, true), (std::vector<std::uint8_t>{200, 0, 200}));
    // Past the picture a cell is white, and the part of one that overhangs it.
    const Placement shifted{1.5, 0, 1, 1};
    EXPECT_EQ(Resampled(GreyPicture{2, 1, {0, 100}}, {}, shifted, 4, 1, false),
              (std::vector<std::uint8_t>{255, 128, 50, 178}));
    EXPECT_EQ(Resampled(GreyPicture{2, 1, {0, 100}}, {}, shifted, 4, 1, true),
              (std::vector<std::uint8_t>{255, 128, 0, 100}));
}

TEST(Oriented, TurnsAndMirrorsAPicturePixelForPixel) {
    // 1 2 3
    // 4 5 6
    const GreyPicture picture{3, 2, {1, 2, 3, 4, 5, 6}};
    struct Row {
        Orientation Turn;
        int Width;
        std::vector<std::uint8_t> Pixels;
    };
    const std::vector<Row> rows = {
        {{0, false}, 3, {1, 2, 3, 4, 5, 6}},   {{0, true}, 3, {3, 2, 1, 6, 5, 4}},
        {{90, false}, 2, {4, 1, 5, 2, 6, 3}},  {{90, true}, 2, {1, 4, 2, 5, 3, 6}},
        {{180, false}, 3, {6, 5, 4, 3, 2, 1}}, {{180, true}, 3, {4, 5, 6, 1, 2, 3}},
        {{270, false}, 2, {3, 6, 2, 5, 1, 4}}, {{270, true}, 2, {6, 3, 5, 2, 4, 1}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.Turn.Rotation) + (row.Turn.Mirror ? " mirrored" : ""));
        const GreyPicture turned = Oriented(picture, row.Turn);
        EXPECT_EQ(turned.Width, row.Width);
        EXPECT_EQ(turned.Height, 6 / row.Width);
        EXPECT_EQ(turned.Pixels, row.Pixels);
    }
}

}  // namespace
}  // namespace tavrik
