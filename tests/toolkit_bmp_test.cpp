/*
 * Checks the BMP decoder, the one-bit encoder and the small helpers beside them. Most inputs are
 * described by a Bmp, turned into file bytes by its Build and decoded; the result is compared with
 * pixels written out by hand, top row first. Damaged files go through FailureOf, which turns the
 * error into its message, so a test can tell a broken rule from a file that ends too soon. Files
 * from ImageMagick check the decoder on input Build did not make, and the encoder is checked by
 * decoding what it wrote.
 */
#include "toolkit/bmp.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "toolkit/errors.h"

namespace {

using tavrik::Bitmap;
using tavrik::DecodeBmp;
using Bytes = std::vector<std::uint8_t>;
using Pixels = std::vector<std::uint32_t>;

// Pixels are 0xAARRGGBB. A format without an alpha mask decodes to alpha FF, which is why these
// constants carry it.
constexpr std::uint32_t kBlack = 0xFF000000;
constexpr std::uint32_t kWhite = 0xFFFFFFFF;
constexpr std::uint32_t kRed = 0xFFFF0000;
constexpr std::uint32_t kGreen = 0xFF00FF00;
constexpr std::uint32_t kBlue = 0xFF0000FF;

// The two ways to fail: kInvalid for a field or code that breaks a rule, kRead for data that ends
// before it should.
const std::string kInvalid = "Bitmap image is not valid";
const std::string kRead = "Stream read error";

// Values of the header's compression field; 0 is uncompressed.
constexpr std::uint32_t kRle8 = 1;
constexpr std::uint32_t kRle4 = 2;
constexpr std::uint32_t kBitfields = 3;

// Writes the low byte first whatever the host's byte order: 0x1234 becomes 34 12.
void Put16(Bytes& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void Put32(Bytes& out, std::uint32_t v) {
    Put16(out, v);
    Put16(out, v >> 16);
}

// The parts of a small BMP file, laid out by Build() the way a writer would.
struct Bmp {
    // The defaults describe a 1 x 1 picture of 24 bits, so a case sets just what differs from
    // that. The rows or codes start empty and must be given.
    std::uint32_t headerSize = 40;
    std::int32_t width = 1;
    std::int32_t height = 1;
    std::uint16_t planes = 1;
    std::uint16_t bpp = 24;
    std::uint32_t compression = 0;
    std::uint32_t sizeImage = 0;
    std::uint32_t colorsUsed = 0;
    Pixels masks;                          // after a 40-byte header, inside a larger one
    Pixels palette;                        // 0xRRGGBB; triples for a 12-byte header, quads otherwise
    Bytes gap;                             // between the palette and the pixel data
    std::vector<Bytes> rows;               // top row first, unpadded; stored bottom-up unless height < 0
    Bytes codes;                           // RLE data, stored as is
    std::optional<std::uint32_t> offBits;  // default: where the pixel data really starts

    // Collects the headers, masks, palette and gap in one buffer and the pixel data in another,
    // because the file header, which comes first, needs the sizes of both. Nothing is checked for
    // sense, so that a case can describe a malformed file.
    Bytes Build() const {
        Bytes info;
        Put32(info, headerSize);
        // The 12-byte header holds its sizes in 16 bits and ends after the bit count, so it has no
        // place for compression or a colour count.
        if (headerSize == 12) {
            Put16(info, static_cast<std::uint32_t>(width));
            Put16(info, static_cast<std::uint32_t>(height));
            Put16(info, planes);
            Put16(info, bpp);
        } else {
            Put32(info, static_cast<std::uint32_t>(width));
            Put32(info, static_cast<std::uint32_t>(height));
            Put16(info, planes);
            Put16(info, bpp);
            Put32(info, compression);
            Put32(info, sizeImage);
            Put32(info, 2835);
            Put32(info, 2835);
            Put32(info, colorsUsed);
            Put32(info, 0);
            // A larger header holds the masks within its own size, from byte 40 on: with three
            // masks a 52-byte header is exactly full.
            if (headerSize > 40) {
                for (std::uint32_t m : masks) Put32(info, m);
            }
            // Fills the fields not written above with zeros, up to the size the header claims. A
            // 40-byte header is already complete here.
            info.resize(headerSize, 0);
        }
        // These masks are not part of the 40 bytes, so they must be added after the resize, which
        // would cut them off.
        if (headerSize == 40) {
            for (std::uint32_t m : masks) Put32(info, m);
        }
        // The file stores blue, green, red; 0x123456 is written as 56 34 12, with a fourth byte of
        // 0 except after a 12-byte header.
        for (std::uint32_t c : palette) {
            info.push_back(static_cast<std::uint8_t>(c));
            info.push_back(static_cast<std::uint8_t>(c >> 8));
            info.push_back(static_cast<std::uint8_t>(c >> 16));
            if (headerSize != 12) info.push_back(0);
        }
        info.insert(info.end(), gap.begin(), gap.end());

        Bytes data;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            // With a positive height the last row is written first: of two rows, rows[1] and then
            // rows[0].
            Bytes row = height < 0 ? rows[i] : rows[rows.size() - 1 - i];
            while (row.size() % 4 != 0) row.push_back(0xEE);  // padding the reader must skip
            data.insert(data.end(), row.begin(), row.end());
        }
        data.insert(data.end(), codes.begin(), codes.end());

        Bytes file{'B', 'M'};
        // 14 is the size of the file header. A 40-byte header with two palette entries puts the
        // pixel data at 14 + 40 + 8 = 62.
        const auto dataStart = static_cast<std::uint32_t>(14 + info.size());
        Put32(file, static_cast<std::uint32_t>(dataStart + data.size()));
        Put32(file, 0);
        // An explicit offset replaces the true one, for cases where the header gives 0 or a wrong
        // place.
        Put32(file, offBits.value_or(dataStart));
        file.insert(file.end(), info.begin(), info.end());
        file.insert(file.end(), data.begin(), data.end());
        return file;
    }
};

// Takes its own copy, so the caller's file stays whole. A size above the file's own adds zero
// bytes at the end.
Bytes Cut(Bytes bytes, std::size_t size) {
    bytes.resize(size);
    return bytes;
}

// The message a decode fails with, or "" when it succeeds.
std::string FailureOf(const Bytes& file) {
    // Catches the toolkit's own exceptions alone; one of another kind leaves this function and
    // fails the test.
    try {
        DecodeBmp(file);
    } catch (const tavrik::Exception& e) {
        return e.what();
    }
    return "";
}

// The expected size is kept apart from the one in bmp, whose height may be negative for a file
// stored top row first while the picture's is not.
struct PictureCase {
    std::string name;
    Bmp bmp;
    int width;
    int height;
    Pixels pixels;  // top row first
};

void ExpectPicture(const Bitmap& got, const PictureCase& c) {
    EXPECT_EQ(got.Width, c.width);
    EXPECT_EQ(got.Height, c.height);
    EXPECT_EQ(got.Pixels, c.pixels);
}

std::vector<PictureCase> UncompressedCases() {
    std::vector<PictureCase> cases;
    {
        Bmp b;  // bits MSB first; the low bits of each byte are padding
        b.width = 3, b.height = 2, b.bpp = 1, b.palette = {0xFF0000, 0x0000FF};
        // 0x7F starts with bits 0 1 1 and 0xA0 with 1 0 1; the other five bits of each byte lie
        // past the width of 3 and must not be read as pixels.
        b.rows = {{0x7F}, {0xA0}};
        cases.push_back({"1 bpp", b, 3, 2, {kRed, kBlue, kBlue, kBlue, kRed, kBlue}});
    }
    {
        Bmp b;
        b.width = 3, b.height = 2, b.bpp = 4, b.colorsUsed = 3;
        b.palette = {0xFF0000, 0x00FF00, 0x0000FF};
        // The high nibble is the left pixel: 0x12 0x20 gives indices 1, 2, 2, and the last nibble
        // is filler.
        b.rows = {{0x12, 0x20}, {0x20, 0x10}};
        cases.push_back({"4 bpp, short palette", b, 3, 2, {kGreen, kBlue, kBlue, kBlue, kRed, kGreen}});
    }
    {
        Bmp b;
        b.width = 3, b.height = 2, b.bpp = 8, b.colorsUsed = 3;
        b.palette = {0xFF0000, 0x00FF00, 0x123456};
        b.rows = {{2, 2, 0}, {0, 1, 2}};
        cases.push_back({"8 bpp", b, 3, 2, {0xFF123456, 0xFF123456, kRed, kRed, kGreen, 0xFF123456}});
    }
    {
        Bmp b;  // 5-5-5, top bit ignored; 16 of 31 scales to 132
        b.width = 2, b.height = 2, b.bpp = 16;
        // Low byte first: 10 42 is 0x4210, which has 16 in each channel, and E0 83 is 0x83E0, full
        // green with the ignored top bit set.
        b.rows = {{0x1F, 0x00, 0x10, 0x42}, {0x00, 0x7C, 0xE0, 0x83}};
        cases.push_back({"16 bpp 5-5-5", b, 2, 2, {kBlue, 0xFF848484, kRed, kGreen}});
    }
    {
        Bmp b;  // 1 of 31 scales to 8, 1 of 63 to 4
        b.width = 2, b.height = 2, b.bpp = 16, b.compression = kBitfields;
        b.masks = {0xF800, 0x07E0, 0x001F};
        // The last pixel, 20 08, is 0x0820: red 1, green 1 and blue 0, hence 080400.
        b.rows = {{0x00, 0xF8, 0xE0, 0x07}, {0x1F, 0x00, 0x20, 0x08}};
        cases.push_back({"16 bpp bitfields 5-6-5", b, 2, 2, {kRed, kGreen, kBlue, 0xFF080400}});
    }
    {
        Bmp b;
        b.headerSize = 52, b.width = 2, b.height = 1, b.bpp = 16, b.compression = kBitfields;
        b.masks = {0xF800, 0x07E0, 0x001F};
        b.rows = {{0x00, 0xF8, 0x1F, 0x00}};
        cases.push_back({"V2 header, masks inside", b, 2, 1, {kRed, kBlue}});
    }
    {
        Bmp b;  // A1R5G5B5
        b.headerSize = 56, b.width = 2, b.height = 1, b.bpp = 16, b.compression = kBitfields;
        b.masks = {0x7C00, 0x03E0, 0x001F, 0x8000};
        // FC00 has the alpha bit and full red. 001F has full blue with the alpha bit clear, so its
        // alpha is 0 while its colour is kept.
        b.rows = {{0x00, 0xFC, 0x1F, 0x00}};
        cases.push_back({"V3 header, 1-bit alpha", b, 2, 1, {kRed, 0x000000FF}});
    }
    {
        Bmp b;
        b.width = 3, b.height = 2, b.bpp = 24;
        b.rows = {{0x00, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0x00},
                  {0x56, 0x34, 0x12, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00}};
        cases.push_back({"24 bpp", b, 3, 2, {kRed, kGreen, kBlue, 0xFF123456, kWhite, kBlack}});
    }
    {
        Bmp b;  // the top byte is not alpha without a mask
        b.width = 2, b.height = 1, b.bpp = 32;
        // The top bytes are 00 and 7F; both pixels must still come out with alpha FF.
        b.rows = {{0x56, 0x34, 0x12, 0x00, 0x00, 0x00, 0xFF, 0x7F}};
        cases.push_back({"32 bpp, top byte ignored", b, 2, 1, {0xFF123456, kRed}});
    }
    {
        Bmp b;  // channels in an unusual order, so the masks must be obeyed
        b.headerSize = 124, b.width = 2, b.height = 1, b.bpp = 32, b.compression = kBitfields;
        // Red is in the lowest byte here, so the bytes 12 34 56 80 are red, green, blue and alpha:
        // 0x80123456. A reader that assumed the usual order would swap red and blue.
        b.masks = {0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000};
        b.rows = {{0x12, 0x34, 0x56, 0x80, 0xFF, 0x00, 0x00, 0xFF}};
        cases.push_back({"V5 header, 32 bpp with alpha", b, 2, 1, {0x80123456, kRed}});
    }
    {
        Bmp b;  // 10-bit channels: 0x200 of 0x3FF scales to 128
        b.headerSize = 108, b.width = 1, b.height = 2, b.bpp = 32, b.compression = kBitfields;
        b.masks = {0x3FF00000, 0x000FFC00, 0x000003FF};
        // The second pixel is 0x200FFFFF: red 0x200, green and blue full. No alpha mask is given
        // in this larger header, so both pixels are opaque.
        b.rows = {{0x00, 0x00, 0xF0, 0x3F}, {0xFF, 0xFF, 0x0F, 0x20}};
        cases.push_back({"V4 header, 10-10-10", b, 1, 2, {kRed, 0xFF80FFFF}});
    }
    {
        Bmp b;
        b.headerSize = 124, b.width = 1, b.height = 1, b.bpp = 24;
        b.rows = {{0x56, 0x34, 0x12}};
        cases.push_back({"V5 header, 24 bpp", b, 1, 1, {0xFF123456}});
    }
    {
        Bmp b;
        b.headerSize = 12, b.width = 2, b.height = 2, b.bpp = 8;
        // The core header cannot say how many colours it has, so 8 bits need the full 256 entries,
        // three bytes each.
        b.palette = Pixels(256, 0);
        b.palette[1] = 0xFF0000, b.palette[255] = 0x123456;
        b.rows = {{1, 255}, {0, 1}};
        cases.push_back({"core header, triples", b, 2, 2, {kRed, 0xFF123456, kBlack, kRed}});
    }
    {
        Bmp b;
        b.headerSize = 12, b.width = 1, b.height = 2, b.bpp = 24;
        b.rows = {{0xFF, 0x00, 0x00}, {0x00, 0x00, 0xFF}};
        cases.push_back({"core header, 24 bpp", b, 1, 2, {kBlue, kRed}});
    }
    return cases;
}

// The same rows stored either way up must give the same picture, top row first.
TEST(DecodeBmp, DecodesEachFormatBottomUpAndTopDown) {
    for (const PictureCase& c : UncompressedCases()) {
        SCOPED_TRACE(c.name);
        ExpectPicture(DecodeBmp(c.bmp.Build()), c);
        if (c.bmp.headerSize == 12) continue;  // no signed height there
        Bmp flipped = c.bmp;
        // Build now stores the rows in the order listed, and the decoder must not turn them over.
        flipped.height = -c.bmp.height;
        ExpectPicture(DecodeBmp(flipped.Build()), c);
    }
}

TEST(DecodeBmp, EmptyInputIsAnEmptyPicture) {
    const Bitmap b = DecodeBmp({});
    EXPECT_TRUE(b.Empty());
    EXPECT_TRUE(b.Pixels.empty());
}

TEST(DecodeBmp, PixelDataStartsAtTheOffsetOrRightAfterThePaletteWhenZero) {
    Bmp palette8;
    palette8.bpp = 8, palette8.colorsUsed = 2, palette8.palette = {0x000000, 0xFF0000};
    palette8.rows = {{1}};
    Bmp masks16;
    masks16.bpp = 16, masks16.compression = kBitfields, masks16.masks = {0xF800, 0x07E0, 0x001F};
    masks16.rows = {{0xE0, 0x07}};  // green: the red mask read as a pixel would be red
    Bmp rgb24;
    rgb24.rows = {{0x00, 0x00, 0xFF}};

    struct Case {
        std::string name;
        Bmp bmp;
        std::uint32_t pixel;
    };
    std::vector<Case> cases;
    const std::vector<Case> bases = {
        {"8 bpp", palette8, kRed}, {"16 bpp masks", masks16, kGreen}, {"24 bpp", rgb24, kRed}};
    for (const Case& base : bases) {
        Bmp zero = base.bmp;
        // An offset of 0 names no place, so the reader must work out the start from the header,
        // masks and palette it has read.
        zero.offBits = 0;
        cases.push_back({base.name + ", offset 0", zero, base.pixel});
        Bmp gap = base.bmp;  // a reader that ignores the offset sees the zero gap bytes
        gap.gap = Bytes(6, 0);
        cases.push_back({base.name + ", offset past a gap", gap, base.pixel});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DecodeBmp(c.bmp.Build()).Pixels, Pixels{c.pixel});
    }
}

TEST(DecodeBmp, DecodesRunLengthData) {
    // Index 0 is black like the pixels no code touches, so the runs below use 1 to 3, red, green
    // and blue, to be told from them.
    const Pixels palette = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF};
    auto rle = [&](std::uint16_t bpp, int width, int height, Bytes codes) {
        Bmp b;
        b.bpp = bpp, b.compression = bpp == 8 ? kRle8 : kRle4;
        b.width = width, b.height = height, b.colorsUsed = 4, b.palette = palette;
        b.codes = std::move(codes);
        return b;
    };
    constexpr std::uint32_t R = kRed, G = kGreen, B = kBlue, K = kBlack;
    // A pair is a count and a value; a count of 0 makes the second byte a command: 0 ends the
    // line, 1 ends the bitmap, 2 moves by the next two bytes, and 3 or more is that many literal
    // pixels. In the first delta case 1 1 paints the bottom-left red, 0 2 2 1 moves from column 1
    // to column 3 one row up, and 1 2 paints that pixel green. Literal data is padded to an even
    // number of bytes: five nibbles take three bytes and one of padding.
    const std::vector<PictureCase> cases = {
        {"RLE8 runs, end of line, end of bitmap",
         rle(8, 4, 2, {2, 1, 2, 2, 0, 0, 4, 3, 0, 1}),
         4,
         2,
         {B, B, B, B, R, R, G, G}},
        {"RLE8 odd absolute run is padded to a word",
         rle(8, 4, 1, {0, 3, 1, 2, 3, 0xEE, 1, 0, 0, 1}),
         4,
         1,
         {R, G, B, K}},
        {"RLE8 even absolute run has no padding", rle(8, 4, 1, {0, 4, 3, 2, 1, 0, 0, 1}), 4, 1, {B, G, R, K}},
        {"RLE8 delta leaves skipped pixels black",
         rle(8, 4, 3, {1, 1, 0, 2, 2, 1, 1, 2, 0, 1}),
         4,
         3,
         {K, K, K, K, K, K, K, G, R, K, K, K}},
        {"RLE8 delta to the right edge", rle(8, 2, 2, {0, 2, 2, 0, 0, 0, 1, 3, 0, 1}), 2, 2, {B, K, K, K}},
        {"RLE8 end of line after the last row", rle(8, 2, 1, {2, 3, 0, 0, 0, 1}), 2, 1, {B, B}},
        {"RLE8 early end of bitmap", rle(8, 2, 2, {1, 2, 0, 1}), 2, 2, {K, K, G, K}},
        {"RLE4 run alternates nibbles", rle(4, 5, 1, {5, 0x12, 0, 1}), 5, 1, {R, G, R, G, R}},
        {"RLE4 absolute runs, padded by bytes used",
         rle(4, 8, 1, {0, 3, 0x12, 0x30, 0, 5, 0x12, 0x31, 0x20, 0xEE, 0, 1}),
         8,
         1,
         {R, G, B, R, G, B, R, G}},
        {"RLE4 delta and end of line",
         rle(4, 3, 3, {0, 2, 1, 1, 2, 0x33, 0, 0, 1, 0x10, 0, 1}),
         3,
         3,
         {R, K, K, K, B, B, K, K, K}},
    };
    for (const PictureCase& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectPicture(DecodeBmp(c.bmp.Build()), c);
    }
}

// The cap is exactly 12 Mi pixels; one more is refused (see the error table).
TEST(DecodeBmp, AcceptsAPictureOfExactly12MiPixels) {
    Bmp b;
    // Run-length data lets a few bytes stand for all 4096 * 3072 = 12582912 pixels, so no huge
    // file is needed.
    b.width = 4096, b.height = 3072, b.bpp = 8, b.compression = kRle8;
    // One pixel of index 0, then the end of the bitmap. That pixel is red and the untouched rest
    // black, so the two can be told apart.
    b.colorsUsed = 1, b.palette = {0xFF0000}, b.codes = {1, 0, 0, 1};
    const Bitmap got = DecodeBmp(b.Build());
    ASSERT_EQ(got.Pixels.size(), std::size_t{4096} * 3072);
    EXPECT_EQ(got.Pixels[std::size_t{3071} * 4096], kRed);  // bottom-left
    EXPECT_EQ(got.Pixels[0], kBlack);
}

TEST(DecodeBmp, RejectsMalformedFilesWithTheRightError) {
    // The cases below start from this sound file and spoil one thing in it, so the error can be
    // laid to that change.
    Bmp base;  // 2 x 2, 8 bpp, two colours
    base.width = 2, base.height = 2, base.bpp = 8, base.colorsUsed = 2;
    base.palette = {0xFF0000, 0x0000FF};
    base.rows = {{0, 1}, {1, 0}};
    const Bytes good = base.Build();
    const std::size_t paletteStart = 14 + 40;
    const std::size_t dataStart = paletteStart + 8;
    // Were the unspoiled file refused, the cases below could fail for a reason other than their
    // own.
    ASSERT_EQ(FailureOf(good), "");

    // Changes a copy of the description before it is built, so offsets and sizes that Build works
    // out still fit the change.
    auto with = [&](auto change) {
        Bmp b = base;
        change(b);
        return b.Build();
    };
    // Changes one byte of the finished file, after Build, so nothing else in it follows the
    // change.
    auto patched = [&](std::size_t at, std::uint8_t value) {
        Bytes b = good;
        b[at] = value;
        return b;
    };
    // Drops the plain rows, or they would be stored ahead of the codes and read as codes. The
    // palette stays at two colours, so index 2 is already out of range.
    auto rle = [&](std::uint16_t bpp, int width, int height, Bytes codes) {
        return with([&](Bmp& b) {
            b.bpp = bpp, b.compression = bpp == 8 ? kRle8 : kRle4;
            b.width = width, b.height = height, b.rows = {}, b.codes = std::move(codes);
        });
    };
    // Two rows of two 16-bit pixels, all zero: the masks are what these cases are about, not the
    // picture.
    auto bitfields = [&](std::uint32_t headerSize, Pixels masks) {
        return with([&](Bmp& b) {
            b.headerSize = headerSize, b.bpp = 16, b.compression = kBitfields, b.colorsUsed = 0;
            b.palette = {}, b.masks = std::move(masks), b.rows = {{0, 0, 0, 0}, {0, 0, 0, 0}};
        });
    };

    struct Case {
        std::string name;
        Bytes file;
        std::string message;
    };
    // A prefix of a sound file is a read error, while a wrong byte is invalid even in a file of
    // one byte: a lone B could still have been a BMP, a lone M not. Among the masks, 0x0015 is
    // binary 10101 and so has holes, and 0xFC00 shares bit 10 with the green mask 0x07E0.
    const std::vector<Case> cases = {
        {"no BM", patched(1, 'A'), kInvalid},
        {"lone B", {'B'}, kRead},
        {"lone other byte", {'M'}, kInvalid},
        {"file header cut", Cut(good, 13), kRead},
        {"header size cut", Cut(good, 17), kRead},
        {"info header cut", Cut(good, paletteStart - 1), kRead},
        {"header size 64", with([](Bmp& b) { b.headerSize = 64; }), kInvalid},
        {"header size 0", patched(14, 0), kInvalid},
        {"zero width", with([](Bmp& b) { b.width = 0; }), kInvalid},
        {"negative width", with([](Bmp& b) { b.width = -2; }), kInvalid},
        {"zero height", with([](Bmp& b) { b.height = 0; }), kInvalid},
        {"INT_MIN height", with([](Bmp& b) { b.width = 1, b.height = INT_MIN; }), kInvalid},
        {"planes 0", with([](Bmp& b) { b.planes = 0; }), kInvalid},
        {"core header, zero height", with([](Bmp& b) { b.headerSize = 12, b.height = 0; }), kInvalid},
        {"more than 12 Mi pixels", rle(8, 4097, 3072, {0, 1}), kInvalid},
        {"huge dimensions", rle(8, INT_MAX, INT_MAX, {0, 1}), kInvalid},
        {"a file larger than any picture",
         [&] {
             Bytes padded = good;
             // One byte over the limit, with a sound picture at the front: the size alone must be
             // enough to refuse it.
             padded.resize(tavrik::kMaxBmpFileBytes + 1);
             return padded;
         }(),
         kInvalid},
        {"2 bpp", with([](Bmp& b) { b.bpp = 2; }), kInvalid},
        {"JPEG", with([](Bmp& b) { b.compression = 4; }), kInvalid},
        {"PNG", with([](Bmp& b) { b.compression = 5; }), kInvalid},
        {"alpha bitfields", with([](Bmp& b) { b.bpp = 32, b.compression = 6; }), kInvalid},
        {"RLE8 at 4 bpp", with([](Bmp& b) { b.bpp = 4, b.compression = kRle8; }), kInvalid},
        {"RLE4 at 8 bpp", with([](Bmp& b) { b.compression = kRle4; }), kInvalid},
        {"bitfields at 8 bpp", with([](Bmp& b) { b.compression = kBitfields; }), kInvalid},
        {"bitfields at 24 bpp", with([](Bmp& b) { b.bpp = 24, b.compression = kBitfields; }), kInvalid},
        {"RLE top-down", with([](Bmp& b) { b.compression = kRle8, b.height = -2; }), kInvalid},
        {"3 colours at 1 bpp", with([](Bmp& b) {
             // One bit can name two colours, so a count of 3 is refused although the three entries
             // are there.
             b.bpp = 1, b.colorsUsed = 3, b.palette = {0, 0, 0}, b.rows = {{0}, {0}};
         }),
         kInvalid},
        {"palette cut", Cut(good, dataStart - 1), kRead},
        {"masks cut", Cut(bitfields(40, {0xF800, 0x07E0, 0x001F}), 14 + 40 + 11), kRead},
        {"mask with a hole", bitfields(40, {0xF800, 0x07E0, 0x0015}), kInvalid},
        {"red overlaps green", bitfields(52, {0xFC00, 0x07E0, 0x001F}), kInvalid},
        {"alpha overlaps red", bitfields(56, {0x7C00, 0x03E0, 0x001F, 0xC000}), kInvalid},
        {"offset inside the palette", with([&](Bmp& b) { b.offBits = dataStart - 1; }), kInvalid},
        {"offset inside the header", with([](Bmp& b) { b.offBits = 20; }), kInvalid},
        {"offset beyond the file", with([&](Bmp& b) { b.offBits = good.size() + 1; }), kInvalid},
        {"last row's padding missing", Cut(good, good.size() - 1), kRead},
        {"pixel rows cut", Cut(good, dataStart + 3), kRead},
        {"palette index out of range", with([](Bmp& b) {
             // The two colours have indices 0 and 1, so 2 is the first that names none.
             b.rows = {{0, 1}, {2, 0}};
         }),
         kInvalid},
        {"1 bpp index past a 1-colour palette", with([](Bmp& b) {
             // 0x40 is binary 01000000: the second pixel, still within the width of 2, has index 1
             // where the palette has just index 0.
             b.bpp = 1, b.colorsUsed = 1, b.palette = {0}, b.rows = {{0x00}, {0x40}};
         }),
         kInvalid},
        {"RLE run past the right edge", rle(8, 2, 2, {3, 1, 0, 1}), kInvalid},
        {"RLE run after the right edge is reached", rle(8, 2, 2, {2, 1, 1, 1, 0, 1}), kInvalid},
        {"RLE absolute run past the right edge", rle(8, 2, 2, {0, 3, 1, 1, 1, 0, 0, 1}), kInvalid},
        {"RLE4 run past the right edge", rle(4, 3, 1, {4, 0x11, 0, 1}), kInvalid},
        {"RLE delta past the right edge", rle(8, 2, 2, {0, 2, 3, 0, 0, 1}), kInvalid},
        {"RLE delta beyond the rows", rle(8, 2, 2, {0, 2, 0, 2, 0, 1}), kInvalid},
        {"RLE run after the last row", rle(8, 2, 1, {0, 0, 1, 1, 0, 1}), kInvalid},
        {"RLE palette index out of range", rle(8, 2, 1, {1, 2, 0, 1}), kInvalid},
        {"RLE4 palette index out of range", rle(4, 2, 1, {0, 2, 0x12, 0, 0, 1}), kInvalid},
        {"RLE without end of bitmap", rle(8, 2, 1, {2, 1, 0, 0}), kRead},
        {"RLE cut inside a pair", rle(8, 2, 1, {2}), kRead},
        {"RLE cut inside an absolute run", rle(8, 4, 1, {0, 4, 1, 1}), kRead},
        {"RLE cut inside a delta", rle(8, 4, 1, {0, 2, 1}), kRead},
        {"RLE size beyond the file", with([](Bmp& b) {
             // The header claims five bytes of codes and the file holds four. The codes would be
             // complete without the fifth, yet the claim alone makes it a read error.
             b.compression = kRle8, b.sizeImage = 5, b.rows = {}, b.codes = {2, 1, 0, 1};
         }),
         kRead},
        {"RLE size ends before end of bitmap", with([](Bmp& b) {
             // The end of the bitmap is in the file, but beyond the two bytes the header allows,
             // so the reader must stop before it.
             b.compression = kRle8, b.sizeImage = 2, b.rows = {}, b.codes = {2, 1, 0, 1};
         }),
         kRead},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FailureOf(c.file), c.message);
    }
    // All lengths that end inside the 14-byte file header; an empty file is left out because it is
    // an empty picture, not an error.
    for (std::size_t size = 1; size < 14; ++size) {
        SCOPED_TRACE("file of " + std::to_string(size) + " bytes");
        EXPECT_EQ(FailureOf(Cut(good, size)), kRead);
    }
}

// Files ImageMagick wrote, kept as fixtures: tests/fixtures/imagemagick/make.sh
// remakes them. Each is a rectangle from (10,10) to (20,20) on white.
TEST(DecodeBmp, ReadsFilesMadeByImageMagick) {
    // headerSize, bpp and compression tell what the fixture is, not what the decoder returns; they
    // are checked in the raw bytes.
    struct Case {
        std::string name;
        std::string file;
        std::uint32_t headerSize;
        std::uint16_t bpp;
        std::uint32_t compression;
        std::uint32_t ink;
    };
    const std::vector<Case> cases = {
        {"BMP3 bilevel", "bmp3_bilevel.bmp", 40, 1, 0, kBlack},
        {"BMP V4 bilevel", "bmp4_bilevel.bmp", 108, 1, 0, kBlack},
        {"BMP2 core header", "bmp2_core_header.bmp", 12, 1, 0, kBlack},
        {"BMP3 truecolor", "bmp3_truecolor.bmp", 40, 24, 0, kRed},
        {"BMP V5 with alpha", "bmp5_alpha.bmp", 124, 32, kBitfields, kRed},
        {"BMP V5 5-6-5", "bmp5_rgb565.bmp", 124, 16, kBitfields, kRed},
        {"BMP3 RLE8", "bmp3_rle8.bmp", 40, 8, kRle8, kRed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::ifstream in(std::string(TAVRIK_BMP_FIXTURES) + "/" + c.file, std::ios::binary);
        ASSERT_TRUE(in) << c.file;
        const Bytes file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        // Make sure the file is the kind this row means to cover.
        ASSERT_GE(file.size(), 54u);
        // The info header starts at byte 14 with its size. One byte is enough to compare, since
        // the sizes in the table are all below 256.
        ASSERT_EQ(file[14], c.headerSize);
        // The bit count is 10 bytes into a core header and 14 bytes into the others, hence 24 or
        // 28; compression, at 30, is absent from the core header.
        ASSERT_EQ(file[c.headerSize == 12 ? 24 : 28], c.bpp);
        if (c.headerSize != 12) {
            ASSERT_EQ(file[30], c.compression);
        }

        const Bitmap b = DecodeBmp(file);
        ASSERT_EQ(b.Width, 84);
        ASSERT_EQ(b.Height, 48);
        auto at = [&](std::size_t x, std::size_t y) { return b.Pixels[y * 84 + x]; };
        EXPECT_EQ(at(0, 0), kWhite);
        EXPECT_EQ(at(10, 10), c.ink);
        // Both corners belong to the rectangle, so (20,20) is inked while (21,15) and (15,9), one
        // step outside, are white.
        EXPECT_EQ(at(20, 20), c.ink);
        EXPECT_EQ(at(15, 12), c.ink);
        EXPECT_EQ(at(21, 15), kWhite);
        EXPECT_EQ(at(15, 9), kWhite);
        EXPECT_EQ(at(83, 47), kWhite);
        EXPECT_EQ(at(83, 0), kWhite);
    }
}

// The same indices in a row of bits, nibbles or bytes, the leftmost pixel first.
Bytes PackedRow(const std::vector<int>& indices, int bpp) {
    // Rounded up to whole bytes: nine pixels of 1 bit take two. Padding to four bytes is left to
    // Build.
    Bytes row((indices.size() * static_cast<std::size_t>(bpp) + 7) / 8);
    for (std::size_t x = 0; x < indices.size(); ++x) {
        const std::size_t bit = x * static_cast<std::size_t>(bpp);
        // Moves the index to its place from the top of the byte. At 4 bits pixel 0 is shifted by 4
        // and pixel 1 by 0; at 1 bit pixel 9 lands in byte 1, shifted by 6.
        row[bit / 8] |= static_cast<std::uint8_t>(indices[x] << (8 - bpp - static_cast<int>(bit % 8)));
    }
    return row;
}

// One bit per pixel with both palette entries, the display's own kind, is read
// a byte at a time; four and eight bits pixel by pixel. The same picture gives
// the same pixels on either path, at widths that fill bytes and widths that end
// inside one.
TEST(DecodeBmp, TheOneBitPathAndThePixelByPixelOneReadTheSamePicture) {
    std::uint32_t seed = 46;  // a fixed sequence: the same pictures on every run
    for (const int width : {1, 7, 8, 9, 15, 16, 17, 84}) {
        SCOPED_TRACE(width);
        std::vector<std::vector<int>> indices(3, std::vector<int>(static_cast<std::size_t>(width)));
        for (auto& row : indices)
            for (int& index : row) {
                seed = seed * 1664525 + 1013904223;
                // Takes the top bit, as the low bits of such a generator repeat after few steps.
                // The multiplication wraps in 32 bits by design.
                index = static_cast<int>(seed >> 31);
            }
        // Packs the same indices at the given depth, so the files differ in how a pixel is stored
        // and not in the picture. Two palette entries are enough at any depth, since the indices
        // are 0 and 1.
        const auto encoded = [&](int bpp, const Pixels& palette) {
            Bmp bmp;
            bmp.width = width;
            bmp.height = 3;
            bmp.bpp = static_cast<std::uint16_t>(bpp);
            bmp.palette = palette;
            bmp.colorsUsed = static_cast<std::uint32_t>(palette.size());
            for (const auto& row : indices) bmp.rows.push_back(PackedRow(row, bpp));
            return DecodeBmp(bmp.Build());
        };
        const Bitmap byBytes = encoded(1, {0x102030, 0xA0B0C0});
        Pixels expected;
        std::vector<std::uint8_t> bits;
        for (const auto& row : indices)
            for (const int index : row) {
                expected.push_back(index == 0 ? 0xFF102030 : 0xFFA0B0C0);
                bits.push_back(static_cast<std::uint8_t>(index));
            }
        EXPECT_EQ(byBytes.Pixels, expected);
        // Bits holds one byte per pixel, its palette index, in the same order as Pixels.
        EXPECT_EQ(byBytes.Bits, bits);
        for (const int bpp : {4, 8}) {
            SCOPED_TRACE(bpp);
            EXPECT_EQ(encoded(bpp, {0x102030, 0xA0B0C0}).Pixels, expected);
        }
    }
}

}  // namespace

// Written files are read back by the decoder the preview trusts; a width that
// is not a whole number of bytes shows the padding of each row.
TEST(EncodeOneBitBmp, WritesWhatTheDecoderReadsBack) {
    for (const auto& [width, height] : {std::pair{84, 48}, std::pair{33, 3}, std::pair{1, 1}}) {
        SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
        std::vector<bool> bits;
        bits.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
        // The row number i / width is needed here: 84 and 33 are multiples of 3, so without it all
        // rows would be alike and a wrong row order would go unseen.
        for (int i = 0; i < width * height; ++i) bits.push_back((i * 7 + i / width) % 3 == 0);
        const std::string file = tavrik::EncodeOneBitBmp(width, height, bits, 0xFFFFFF, 0x102030);
        // Rows are rounded up to whole groups of 32 bits: a width of 33 gives 64 / 32 * 4 = 8
        // bytes, and 84 gives 12.
        const std::size_t rowBytes = (static_cast<std::size_t>(width) + 31) / 32 * 4;
        // 62 is the file header of 14, the info header of 40 and two palette entries of 4.
        EXPECT_EQ(file.size(), 62 + rowBytes * static_cast<std::size_t>(height));
        const Bitmap b = DecodeBmp(Bytes(file.begin(), file.end()));
        EXPECT_EQ(b.Width, width);
        EXPECT_EQ(b.Height, height);
        EXPECT_EQ(b.BitCount, 1);
        EXPECT_FALSE(b.TopDown);
        EXPECT_FALSE(b.Compressed);
        EXPECT_EQ(b.PixelOffset, 62u);
        Pixels expected;
        // A set bit takes the second colour and a clear one the first, here white.
        for (const bool bit : bits) expected.push_back(bit ? 0xFF102030 : kWhite);
        EXPECT_EQ(b.Pixels, expected);
        EXPECT_EQ(b.Bits, std::vector<std::uint8_t>(bits.begin(), bits.end()));
    }
}

// The headers byte for byte, as the bitmaps prepare writes have them: fields a
// decoder skips (the image size, the colours used) are in the file all the same.
TEST(EncodeOneBitBmp, WritesEveryHeaderField) {
    const std::string file =
        tavrik::EncodeOneBitBmp(84, 48, std::vector<bool>(std::size_t{84} * 48), 0xFFFFFF, 0x102030);
    const Bytes expected = {
        'B',  'M', 0x7E, 0x02, 0,    0,    0,    0, 0,    0,    0x3E, 0, 0, 0,  // file size 638, pixels at 62
        0x28, 0,   0,    0,    0x54, 0,    0,    0, 0x30, 0,    0,    0,        // 40-byte header, 84 x 48 bottom-up
        1,    0,   1,    0,    0,    0,    0,    0, 0x40, 0x02, 0,    0,  // 1 plane, 1 bit, no compression, 576 bytes
        0,    0,   0,    0,    0,    0,    0,    0, 2,    0,    0,    0,  // no resolution, 2 colours used
        2,    0,   0,    0,    0xFF, 0xFF, 0xFF, 0, 0x30, 0x20, 0x10, 0,  // 2 important; white, then 0x102030
    };
    // 62 bytes of headers and palette, then 48 rows of 12 bytes.
    ASSERT_EQ(file.size(), 638u);
    EXPECT_EQ(Bytes(file.begin(), file.begin() + 62), expected);
}

// What the headers claim is told without decoding, for a refusal to say why.
TEST(ClaimedBmpSize, ReadsTheHeadersAloneAndNothingElse) {
    Bmp huge;
    huge.width = 30000, huge.height = -20000, huge.bpp = 24;  // far beyond the cap, rows top first
    // No rows were given, so Build makes 54 bytes and Cut fills them up to 64 with zeros. There is
    // no picture in it, just the claim of one.
    const Bytes head = Cut(huge.Build(), 64);
    const auto claim = tavrik::ClaimedBmpSize(head);
    ASSERT_TRUE(claim.has_value());
    EXPECT_EQ(claim->Width, 30000);
    // The negative height says which row comes first; the claim gives the size without the sign.
    EXPECT_EQ(claim->Height, 20000);
    Bmp core;
    core.headerSize = 12, core.width = 5, core.height = 7;
    const auto small = tavrik::ClaimedBmpSize(core.Build());
    ASSERT_TRUE(small.has_value());
    EXPECT_EQ(small->Width, 5);
    EXPECT_EQ(small->Height, 7);
    EXPECT_FALSE(tavrik::ClaimedBmpSize(Cut(huge.Build(), 20)).has_value());  // inside the info header
    EXPECT_FALSE(tavrik::ClaimedBmpSize(Bytes{'P', 'K', 3, 4}).has_value());
}

TEST(RgbaBytes, GivesEachPixelsRedGreenBlueThenAlpha) {
    tavrik::Bitmap bitmap;
    bitmap.Width = 2;
    bitmap.Height = 1;
    bitmap.Pixels = {0x80112233, 0xFF00FF7F};
    // The alpha moves from the top of the number to the end of the four bytes: 0x80112233 becomes
    // 11 22 33 80.
    EXPECT_EQ(tavrik::RgbaBytes(bitmap), (std::vector<std::uint8_t>{0x11, 0x22, 0x33, 0x80, 0x00, 0xFF, 0x7F, 0xFF}));
}
