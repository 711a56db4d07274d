/*
 * Tests the conversions between display images, bitmaps and dot pictures, and the comparison of a
 * listing's picture with a source's. Expected pictures come from plain pixel tables through
 * FromPixels, so PictureOfImage and DotsOfBitmap are checked against a separate calculation.
 * Bitmap files travel as strings from the test support through Decoded into DotsOfBitmap, which
 * yields the stored bits, how they look and a note. The Compare tests start from one patterned
 * source and alter it in known ways, then check the count, the first place and the likely cause.
 */
#include "preview/display_picture.h"

#include <gtest/gtest.h>
#include <functional>
#include <span>

#include "support/bitmaps.h"
#include "support/expect_error.h"
#include "toolkit/bmp.h"
#include "toolkit/errors.h"

namespace tavrik {
namespace {

// PixelBits is indexed by row first while Set takes the column first, so this is where the two
// orders meet.
DotPicture FromPixels(const test::PixelBits& pixels) {
    DotPicture picture;
    for (int r = 0; r < kDisplayRows; ++r)
        for (int c = 0; c < kDisplayColumns; ++c)
            picture.Set(c, r, pixels[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)]);
    return picture;
}

// The span borrows the string's bytes. The caller passes a temporary string, which lives until the
// full expression ends, so DotsOfBitmap has also finished before those bytes go away.
Bitmap Decoded(const std::string& file) {
    return DecodeBmp(std::span(reinterpret_cast<const std::uint8_t*>(file.data()), file.size()));
}

// The byte index divides by 84 into the bank, with the column as remainder, and the row is 8 times
// the bank plus the bit. Byte 85, bit 3 is bank 1, column 1, so row 8 + 3 = 11; byte 503, bit 7 is
// bank 5, column 83, row 47.
TEST(PictureOfImage, PutsBitKOfBankBColumnCAtRow8BPlusK) {
    struct Row {
        int byte, bit, column, row;
    };
    for (const Row& row : {Row{0, 0, 0, 0}, Row{83, 7, 83, 7}, Row{84, 0, 0, 8}, Row{85, 3, 1, 11}, Row{503, 7, 83, 47},
                           Row{420, 0, 0, 40}}) {
        SCOPED_TRACE(row.byte);
        std::array<std::uint8_t, kDisplayImageBytes> image{};
        // Just one bit is set, so comparing whole pictures also shows that no other dot was
        // touched, and converting back must restore the same single bit.
        image[static_cast<std::size_t>(row.byte)] = static_cast<std::uint8_t>(1u << row.bit);
        const DotPicture picture = PictureOfImage(image);
        DotPicture expected;
        expected.Set(row.column, row.row, true);
        EXPECT_EQ(picture, expected);
        EXPECT_EQ(ImageOfPicture(picture), image);
    }
    // A whole picture against the display image worked out from its pixels.
    const test::PixelBits pixels = test::PatternPixels(5);
    const std::vector<std::uint8_t> image = test::DisplayImage(pixels);
    // The vector's size is known only at run time, so the fixed-extent span is built from pointer
    // and count; the vector must hold at least that many bytes.
    EXPECT_EQ(PictureOfImage(std::span<const std::uint8_t, kDisplayImageBytes>(image.data(), kDisplayImageBytes)),
              FromPixels(pixels));
}

// The bits are compared whatever the palette; the palette says how the source
// looks, and whether the display, a set bit a dark dot, shows it inverted.
TEST(DotsOfBitmap, TakesTheBitsOfAOneBitBitmapWhateverItsPalette) {
    // Both strings are built with an explicit length because they contain zero bytes, at which a
    // plain literal conversion would stop. Each is one four-byte palette entry.
    const std::string black(4, '\0'), white("\xFF\xFF\xFF\0", 4);
    // MonoBitmapFile's palette is entry 0 black, entry 1 white, at bytes 54 and 58.
    const auto withPalette = [](const test::PixelBits& pixels, const std::string& entry0, const std::string& entry1) {
        // Exactly eight bytes replace eight, so the pixel data stays at byte 62 and the sizes in
        // the header remain true.
        return test::MonoBitmapFile(pixels).replace(54, 8, entry0 + entry1);
    };
    const test::PixelBits pattern = test::PatternPixels(9), blank = test::AllPixels(false),
                          full = test::AllPixels(true);
    struct Row {
        const char* name;
        // Refers to one of the three local pictures above, which outlive the table.
        const test::PixelBits& pixels;
        std::string entry0, entry1;
        bool shownInverted;
    };
    const Row rows[] = {
        {"the usual palette: set bits light", pattern, black, white, true},
        {"set bits dark", pattern, white, black, false},
        // A picture of one colour does not show its bits either way round.
        {"both entries black", pattern, black, black, false},
        {"both entries white", pattern, white, white, false},
        // With no set bit, or no clear one, the colour of the one value there tells.
        {"blank on a dark entry 0", blank, black, white, true},
        {"blank on a light entry 0", blank, white, black, false},
        {"blank, both entries black", blank, black, black, true},
        {"every bit set on a light entry 1", full, black, white, true},
        {"every bit set on a dark entry 1", full, white, black, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const SourceDots dots = DotsOfBitmap(Decoded(withPalette(row.pixels, row.entry0, row.entry1)));
        EXPECT_EQ(dots.Picture, FromPixels(row.pixels));
        EXPECT_EQ(dots.ShownInverted, row.shownInverted);
        EXPECT_EQ(dots.Note, "");
        // Works out the look from the palette alone: a dot is dark where the entry chosen by its
        // bit is black. With black as entry 0 and white as entry 1 this is the complement of the
        // stored bits, which is why those rows expect an inverted look.
        DotPicture dark;
        for (int r = 0; r < kDisplayRows; ++r)
            for (int c = 0; c < kDisplayColumns; ++c)
                dark.Set(c, r,
                         (row.pixels[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] ? row.entry1
                                                                                               : row.entry0) == black);
        EXPECT_EQ(dots.Looks, dark);
    }
}

TEST(DotsOfBitmap, SetsLightPixelsOfADeeperBitmapAndSaysWhyItCannotMatch) {
    Bitmap colour;
    colour.Width = kDisplayColumns;
    colour.Height = kDisplayRows;
    colour.BitCount = 24;
    const test::PixelBits pixels = test::PatternPixels(3);
    // The two greys are neighbours, 128 and 127, so the test pins the exact step between light and
    // dark. Pixels are appended row by row from the top.
    for (const auto& row : pixels)
        for (const bool light : row) colour.Pixels.push_back(light ? 0xFF808080u : 0xFF7F7F7Fu);
    const SourceDots dots = DotsOfBitmap(colour);
    EXPECT_EQ(dots.Picture, FromPixels(pixels));
    EXPECT_FALSE(dots.ShownInverted);
    EXPECT_EQ(dots.Note,
              "it has 24 bits per pixel, and tavrik reads every bitmap as one bit per pixel: save it as "
              "an 84 x 48 one-bit bitmap first");

    // Only the width changes. The bitmap is still 24 bits deep, yet the size is what the error
    // must report.
    colour.Width = 83;
    EXPECT_THROW_MSG(DotsOfBitmap(colour), Exception, "the source is 83 x 48 pixels, the display 84 x 48");
}

TEST(Compare, CountsTheDifferingDotsAndNamesTheUsualMistakes) {
    const DotPicture source = FromPixels(test::PatternPixels(11));
    using Dot = std::function<bool(int, int)>;
    struct Row {
        const char* name;
        // Gives the listing's dot at a column and row, usually by reading the source somewhere
        // else.
        Dot listing;
        const char* likely;
    };
    // Each formula looks up where a dot came from, so a shift right by 3 reads column c - 3. The
    // range conditions keep those reads inside the picture and leave the uncovered edge clear. For
    // bit 7 on top, row 10 reads row 8 + 7 - 2 = 13, the mirror place in the same bank.
    const Row rows[] = {
        {"inverted", [&](int c, int r) { return !source.At(c, r); },
         "inverted: every dot is set where the source's is clear"},
        {"mirrored", [&](int c, int r) { return source.At(83 - c, r); }, "mirrored left to right"},
        {"upside down", [&](int c, int r) { return source.At(c, 47 - r); }, "upside down"},
        {"half round", [&](int c, int r) { return source.At(83 - c, 47 - r); }, "turned half round"},
        {"bit 7 on top", [&](int c, int r) { return source.At(c, r / 8 * 8 + 7 - r % 8); },
         "upside down within every bank: bit 7 of each column byte on top"},
        {"shifted", [&](int c, int r) { return c >= 3 && r >= 1 && source.At(c - 3, r - 1); },
         "shifted 3 dots right and 1 dot down"},
        {"shifted up", [&](int c, int r) { return r < 40 && source.At(c, r + 8); }, "shifted 8 dots up"},
        {"unrelated", [&](int c, int r) { return FromPixels(test::PatternPixels(12)).At(c, r); }, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        DotPicture listing;
        int differing = 0;
        for (int r = 0; r < kDisplayRows; ++r)
            for (int c = 0; c < kDisplayColumns; ++c) {
                listing.Set(c, r, row.listing(c, r));
                // The test keeps its own count, adding 1 for each mismatch, so Compare's total is
                // not checked against itself.
                differing += listing.At(c, r) != source.At(c, r);
            }
        const Comparison result = Compare(listing, source);
        EXPECT_EQ(result.Differing, differing);
        EXPECT_EQ(result.Likely, row.likely);
        // ASSERT ends the test at the first wrong dot instead of reporting up to 4032 of them.
        for (int r = 0; r < kDisplayRows; ++r)
            for (int c = 0; c < kDisplayColumns; ++c)
                ASSERT_EQ(result.Differences.At(c, r), listing.At(c, r) != source.At(c, r)) << c << "," << r;
    }
}

TEST(Compare, FindsTheFirstDifferingDotAndNothingWhenAllMatch) {
    const DotPicture source = FromPixels(test::PatternPixels(2));
    EXPECT_EQ(Compare(source, source).Differing, 0);
    DotPicture listing = source;
    // The two dots tell the scan order: (40, 30) lies in the earlier row but the later column, so
    // a search going column by column would report (2, 31) instead.
    listing.Set(40, 30, !source.At(40, 30));
    listing.Set(2, 31, !source.At(2, 31));
    const Comparison result = Compare(listing, source);
    EXPECT_EQ(result.Differing, 2);
    EXPECT_EQ(result.FirstColumn, 40);
    EXPECT_EQ(result.FirstRow, 30);
    EXPECT_EQ(result.Likely, "");
    // A blank picture matches itself at every shift: nothing is claimed.
    DotPicture blank, one;
    one.Set(0, 0, true);
    EXPECT_EQ(Compare(one, blank).Likely, "");
}

}  // namespace
}  // namespace tavrik
