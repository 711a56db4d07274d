/*
 * Checks how a greyscale picture is shrunk to a bounded working size and carried as bytes.
 * WorkingSize picks the new sides, WorkingPictureOf fills them once with means and once with the
 * darkest pixels, and EncodeWorkingPicture and DecodeWorkingPicture must round-trip the result. A
 * picture within the bound keeps its pixels and gets no darkest plane. Damaged bytes must be
 * refused with one of two exact messages.
 */
#include "picture/grey_picture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "toolkit/errors.h"

namespace tavrik {
namespace {

TEST(WorkingSize, KeepsSmallPicturesAndShrinksLargeOnesToTheBoundInTheirShape) {
    enum Kind { Kept, Shrunk, Thin };  // thin: one side comes to a pixel, the other takes the bound
    struct Row {
        int Width, Height;
        Kind Expected;
    };
    // The bound is on the product of the sides: 1024 x 1024 and 1 x 1048576 both stay, while 1025
    // x 1024 is 1024 pixels over and shrinks.
    const std::vector<Row> rows = {
        {84, 48, Kept},       {1024, 1024, Kept},     {1, 1 << 20, Kept},     {65535, 1, Kept},    {1025, 1024, Shrunk},
        {4000, 3000, Shrunk}, {30000, 30000, Shrunk}, {16383, 16383, Shrunk}, {2000, 600, Shrunk}, {300000, 4, Shrunk},
        {1 << 30, 1, Thin},   {1, 30000000, Thin},    {3, 1000000, Thin},     {2000000, 1, Thin},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.Width) + " x " + std::to_string(row.Height));
        const PixelSize size = WorkingSize(row.Width, row.Height);
        const std::int64_t pixels = std::int64_t{size.Width} * size.Height;
        if (row.Expected == Kept) {
            EXPECT_EQ(std::vector<int>({size.Width, size.Height}), std::vector<int>({row.Width, row.Height}));
            continue;
        }
        EXPECT_LE(pixels, kWorkingPixels);
        EXPECT_LE(size.Width, row.Width);
        EXPECT_LE(size.Height, row.Height);
        if (row.Expected == Thin) {
            // A side cannot go below one pixel, so the long one alone meets the bound: 3 x 1000000
            // becomes 1 x 1000000, while 1073741824 x 1 has its length cut.
            const bool wide = row.Width > row.Height;
            EXPECT_EQ(wide ? size.Height : size.Width, 1);
            EXPECT_EQ(wide ? size.Width : size.Height,
                      std::min<std::int64_t>(wide ? row.Width : row.Height, kWorkingPixels));
            continue;
        }
        // Its shape within a pixel either way, and within a row and a column
        // of the bound.
        const double across = static_cast<double>(row.Width) * size.Height;
        const double down = static_cast<double>(row.Height) * size.Width;
        // Cross products compare the shapes without dividing. For 300000 x 4, a height one row off
        // moves across by 300000, the longer side, hence the slack.
        EXPECT_LE(std::abs(across - down), std::max(row.Width, row.Height));
        // The left side is (width + 1) x (height + 1) multiplied out, so a picture that could have
        // taken another row and column fails.
        EXPECT_GE(pixels + size.Width + size.Height + 1, kWorkingPixels);
    }
}

GreyPicture Uniform(int width, int height, std::uint8_t value) {
    return {width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width * height), value)};
}

TEST(WorkingPicture, ALargeFrameIsShrunkByTheMeanAndByTheDarkestPixel) {
    // One black pixel in grey, on the first row of the second band of rows the
    // frame is handed over in, and below, stripes whose mean is the grey.
    GreyPicture full = Uniform(2048, 2048, 100);
    // Each working pixel here covers a 2 x 2 block, so 1000, 128 lands in 500, 64, where 0, 100,
    // 100 and 100 average to 75.
    full.Pixels[std::size_t{128} * 2048 + 1000] = 0;
    for (int y = 1024; y < 2048; ++y)
        for (int x = 0; x < 2048; ++x)
            full.Pixels[static_cast<std::size_t>(y) * 2048 + static_cast<std::size_t>(x)] = x % 2 == 0 ? 40 : 160;
    const WorkingPicture working = WorkingPictureOf(full, 3);
    EXPECT_EQ(working.Frames, 3);
    EXPECT_EQ(std::vector<int>({working.Picture.Width, working.Picture.Height, working.Darkest.Width}),
              std::vector<int>({1024, 1024, 1024}));
    const auto at = [](const GreyPicture& picture, int x, int y) { return static_cast<int>(picture.At(x, y)); };
    EXPECT_EQ(at(working.Darkest, 500, 64), 0);
    EXPECT_EQ(
        std::count(working.Darkest.Pixels.begin(), working.Darkest.Pixels.begin() + std::ptrdiff_t{512} * 1024, 0), 1);
    EXPECT_EQ(at(working.Picture, 500, 64), 75);  // a quarter black
    EXPECT_EQ(at(working.Picture, 501, 64), 100);
    // Row 700 comes from rows 1400 and 1401, among the stripes: 40 and 160 average to 100, and
    // only the darkest plane shows them.
    EXPECT_EQ(at(working.Picture, 10, 700), 100);
    EXPECT_EQ(at(working.Darkest, 10, 700), 40);
    // A frame within the bound is its own working picture.
    const WorkingPicture small = WorkingPictureOf(Uniform(1024, 1024, 7), 1);
    EXPECT_EQ(small.Picture.Pixels, Uniform(1024, 1024, 7).Pixels);
    EXPECT_TRUE(small.Darkest.Pixels.empty());
}

TEST(WorkingPicture, ItsBytesDecodeToItAgain) {
    WorkingPicture shrunk = WorkingPictureOf(Uniform(3000, 2000, 90), 12);
    // A uniform picture has the same mean and darkest pixel everywhere, so without this odd one a
    // decoder that swapped the two planes would pass.
    shrunk.Darkest.Pixels[5] = 3;
    const WorkingPicture kept{{3, 2, {1, 2, 3, 4, 5, 255}}, {}, 1};
    const WorkingPicture& shrunkAsIs = shrunk;
    for (const WorkingPicture* picture : {&shrunkAsIs, &kept}) {
        const std::string bytes = EncodeWorkingPicture(*picture);
        const WorkingPicture decoded = DecodeWorkingPicture(bytes);
        EXPECT_EQ(decoded.Picture.Width, picture->Picture.Width);
        EXPECT_EQ(decoded.Picture.Height, picture->Picture.Height);
        EXPECT_EQ(decoded.Picture.Pixels, picture->Picture.Pixels);
        EXPECT_EQ(decoded.Darkest.Pixels, picture->Darkest.Pixels);
        EXPECT_EQ(decoded.Darkest.Width, picture->Darkest.Width);
        EXPECT_EQ(decoded.Frames, picture->Frames);
    }
    // The header as another program reads it: little-endian 32-bit numbers.
    EXPECT_EQ(EncodeWorkingPicture(kept), std::string("TVGP\3\0\0\0\2\0\0\0\1\0\0\0\0\0\0\0\1\2\3\4\5\xFF", 26));
}

// Builds the 20 bytes that precede the pixels, each number lowest byte first: 1025 gives 01 04 00
// 00. Nothing is checked, so rows can claim impossible sizes.
std::string Header(std::uint32_t width, std::uint32_t height, std::uint32_t frames, std::uint32_t darkest) {
    std::string bytes = "TVGP";
    for (const std::uint32_t number : {width, height, frames, darkest})
        for (int i = 0; i < 4; ++i) bytes += static_cast<char>(number >> (8 * i) & 0xFF);
    return bytes;
}

TEST(WorkingPicture, DamagedOrOversizedBytesAreRefused) {
    const std::string none = "The picture reader gave no picture";
    const std::string damaged = "The picture reader gave a damaged picture";
    struct Row {
        std::string Name, Bytes, Message;
    };
    // A wrong mark or fewer than 20 bytes counts as no picture, the rest as a damaged one. Some
    // rows carry just the pixels they claim, so their length cannot be what refuses them: 0 x 5
    // needs none and has none.
    const std::vector<Row> rows = {
        {"empty", "", none},
        {"a short header", Header(2, 2, 1, 0).substr(0, 19), none},
        {"another mark", "TVGQ" + Header(1, 1, 1, 0).substr(4) + "x", none},
        {"no width", Header(0, 5, 1, 0), damaged},
        {"no height", Header(5, 0, 1, 0), damaged},
        {"no frames", Header(1, 1, 0, 0) + "x", damaged},
        {"too many frames", Header(1, 1, kMostFrames + 1, 0) + "x", damaged},
        {"darkest neither 0 nor 1", Header(1, 1, 1, 2) + "xxx", damaged},
        {"a pixel short", Header(2, 2, 1, 0) + "xxx", damaged},
        {"a pixel over", Header(2, 2, 1, 0) + "xxxxx", damaged},
        {"darkest missing", Header(2, 2, 1, 1) + "xxxx", damaged},
        {"more pixels than the bound", Header(1025, 1024, 1, 0) + std::string(std::size_t{1025} * 1024, 'x'), damaged},
        // Sizes whose product wraps in 32 bits would pass a check made there.
        {"a product that wraps", Header(65536, 65536, 1, 0) + "x", damaged},
        {"the largest claim", Header(0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 1), damaged},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        try {
            DecodeWorkingPicture(row.Bytes);
            ADD_FAILURE() << "decoded";
        } catch (const Exception& error) {
            EXPECT_EQ(error.Message(), row.Message);
        }
    }
    // The limits themselves are accepted: 1024 x 1024 pixels, the most frames, and 2 << 20 bytes
    // for the two planes.
    EXPECT_EQ(DecodeWorkingPicture(Header(1024, 1024, kMostFrames, 1) + std::string(2 << 20, 'x')).Frames, kMostFrames);
}

}  // namespace
}  // namespace tavrik
