/*
 * Checks the turning of RGBA bytes into grey in three ways: a fixture of expected greys compared
 * pixel by pixel, single colours through the Grey helper, and small pictures that show row order
 * and the refusal of sizes the bytes do not fit. Grey converts a 1 x 1 picture, while the other
 * checks call GreyOfRgba on several pixels at once.
 */
#include "picture/rgba_grey.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "toolkit/errors.h"

namespace tavrik {
namespace {

std::uint8_t Grey(std::vector<std::uint8_t> rgba) { return GreyOfRgba(1, 1, rgba).Pixels.at(0); }

// Every pixel of the fixture as libvips greys it, which tavrik-cli prepare uses.
TEST(GreyOfRgba, GivesTheGreyLibvipsGivesOfColoursAndAlpha) {
    std::ifstream in(TAVRIK_LIBVIPS_GREY);
    ASSERT_TRUE(in) << TAVRIK_LIBVIPS_GREY;
    std::vector<std::uint8_t> rgba;
    std::vector<std::uint8_t> expected;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        // Digits 0 to 7 of a line are the four RGBA bytes, two hex digits each; position 8
        // separates them from the expected grey at 9 and 10.
        for (std::size_t at = 0; at < 8; at += 2)
            rgba.push_back(static_cast<std::uint8_t>(std::stoi(line.substr(at, 2), nullptr, 16)));
        expected.push_back(static_cast<std::uint8_t>(std::stoi(line.substr(9, 2), nullptr, 16)));
    }
    // The exact count, 2816, keeps a shortened or empty fixture from passing with few or no pixels
    // compared.
    ASSERT_EQ(expected.size(), 48u * 48 + 512);
    const GreyPicture grey = GreyOfRgba(static_cast<int>(expected.size()), 1, rgba);
    EXPECT_EQ(grey.Width, static_cast<int>(expected.size()));
    EXPECT_EQ(grey.Height, 1);
    for (std::size_t i = 0; i < expected.size(); ++i)
        ASSERT_EQ(grey.Pixels[i], expected[i]) << "pixel " << i << " of the fixture";
}

TEST(GreyOfRgba, WeighsGreenMostAndTakesClearPixelsAsWhite) {
    EXPECT_EQ(Grey({255, 0, 0, 255}), 124);
    EXPECT_EQ(Grey({0, 255, 0, 255}), 218);
    EXPECT_EQ(Grey({0, 0, 255, 255}), 89);
    EXPECT_EQ(Grey({0, 0, 0, 0}), 255);
    EXPECT_EQ(Grey({0, 0, 0, 255}), 0);
    // On black, what is clear is black, what is opaque as it was.
    const std::vector<std::uint8_t> pixels{255, 255, 255, 0, 0, 255, 0, 255, 255, 255, 255, 128};
    EXPECT_EQ(GreyOfRgba(3, 1, pixels, BackgroundTone::Black).Pixels, (std::vector<std::uint8_t>{0, 218, 128}));
}

TEST(GreyOfRgba, KeepsTheRowsAndRefusesBytesThatAreNotFourAPixel) {
    const std::vector<std::uint8_t> rgba{0, 0, 0, 255, 255, 255, 255, 255, 255, 255, 255, 255, 0, 0, 0, 255};
    EXPECT_EQ(GreyOfRgba(2, 2, rgba).Pixels, (std::vector<std::uint8_t>{0, 255, 255, 0}));
    EXPECT_EQ(GreyOfRgba(0, 0, {}).Pixels.size(), 0u);
    // The 16 bytes are too many for 2 pixels and for 3. The last pair multiplies to 4 pixels,
    // which would fit, so a check of the product alone would let negative sides through.
    for (const auto& [width, height] : {std::pair{2, 1}, std::pair{1, 3}, std::pair{-1, -4}}) {
        SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
        try {
            GreyOfRgba(width, height, rgba);
            ADD_FAILURE() << "taken";
        } catch (const Exception& error) {
            EXPECT_EQ(error.Message(), "The picture's pixels are not 4 bytes each");
        }
    }
}

}  // namespace
}  // namespace tavrik
