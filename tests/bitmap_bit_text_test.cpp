/*
 * Writes byte strings to a bitmap file in a temporary folder, has AddBitText render that file into
 * an empty pane, and compares the pane's lines with bit text worked out separately in
 * ExpectedBitText. BitTextOf is the path the rendering cases share, and it also checks the line
 * count and the final break. The last case calls AddBitText directly, because there it must throw
 * and leave the pane empty.
 */
#include "bitmap/bit_text.h"

#include <gtest/gtest.h>
#include <random>

#include "support/bitmaps.h"
#include "support/expect_error.h"
#include "support/temp_dir.h"
#include "toolkit/charset.h"
#include "toolkit/errors.h"

namespace tavrik {
namespace {

// Bit text worked out pixel by pixel: "1" for a bit of 0, "0" for a bit of 1,
// each followed by a space; line r from the 12 bytes 12 * r before the end.
std::vector<std::string> ExpectedBitText(const std::string& bytes) {
    // Rows are counted back from the end of the file or from byte 1000, whichever comes first. The
    // input must hold at least 576 bytes, since with fewer the unsigned index below would wrap
    // around.
    const std::size_t n = std::min<std::size_t>(bytes.size(), 1000);
    std::vector<std::string> lines;
    for (std::size_t r = 1; r <= 48; ++r) {
        std::string line;
        for (std::size_t k = 0; k < 84; ++k) {
            // The first line comes from the last 12 bytes, and the leftmost pixel is the highest
            // bit. For k = 9 this reads byte 1 of the row with a shift of 6. The last pixel, k =
            // 83, is bit 4 of byte 10, so the low half of byte 10 and all of byte 11 are never
            // looked at.
            const auto byte = static_cast<unsigned char>(bytes[n - 12 * r + k / 8]);
            line += ((byte >> (7 - k % 8)) & 1) ? "0 " : "1 ";
        }
        lines.push_back(line);
    }
    return lines;
}

std::vector<std::string> PaneLines(const TRichEdit& pane) {
    std::vector<std::string> lines;
    lines.reserve(static_cast<std::size_t>(pane.LineCount()));
    for (int i = 0; i < pane.LineCount(); ++i) lines.push_back(ToUtf8(pane.Line(i)));
    return lines;
}

// Each call overwrites the same in.bmp and starts with a new pane, so one folder serves several
// calls within a test.
std::vector<std::string> BitTextOf(const test::TempDir& dir, const std::string& bytes) {
    dir.Write("in.bmp", bytes);
    TRichEdit pane;
    AddBitText(dir.File("in.bmp"), pane);
    EXPECT_EQ(pane.LineCount(), 48);
    EXPECT_TRUE(std::u32string_view(pane.Text()).ends_with(U" \r\n"));
    return PaneLines(pane);
}

std::string RandomBytes(std::size_t size, unsigned seed) {
    // The standard fixes the sequence of mt19937 for a given seed, so a failing picture can be
    // reproduced on another platform.
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& b : bytes) b = static_cast<char>(random() & 0xFF);
    return bytes;
}

TEST(BitText, RendersEveryPixelRowAsOneLineOf168Characters) {
    test::TempDir dir;
    EXPECT_EQ(BitTextOf(dir, test::MonoBitmapFile(test::AllPixels(false))), test::UniformBitText('1'));
    EXPECT_EQ(BitTextOf(dir, test::MonoBitmapFile(test::AllPixels(true))), test::UniformBitText('0'));

    struct Row {
        const char* name;
        std::size_t size;
    };
    // With 576 bytes the top row of the file data starts at offset 0, with no header at all; with
    // 1500 the rows end at byte 1000 and the last 500 bytes must not matter.
    const Row rows[] = {{"usual 638-byte file", 638},
                        {"exactly the rows", 576},
                        {"1000 bytes", 1000},
                        {"longer than 1000 bytes", 1500}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string bytes = RandomBytes(row.size, 7);
        const std::vector<std::string> lines = BitTextOf(dir, bytes);
        EXPECT_EQ(lines, ExpectedBitText(bytes));
        for (const std::string& line : lines) EXPECT_EQ(line.size(), 168u);
    }
}

TEST(BitText, NibblesAndPaddingRenderAsTheirTexts) {
    test::TempDir dir;
    std::string bytes(638, '\0');
    // 5A is 0101 1010 in binary, and a set bit is written as "0", so the line begins 1 0 1 0 0 1 0
    // 1.
    bytes[638 - 12] = '\x5A';  // first byte of the top row
    bytes[638 - 2] = '\x0F';   // byte 11: only its high nibble is picture
    bytes[638 - 1] = '\xFF';   // byte 12: padding
    const std::vector<std::string> lines = BitTextOf(dir, bytes);
    EXPECT_EQ(lines[0].substr(0, 16), "1 0 1 0 0 1 0 1 ");
    // Characters 160 to 167 are pixels 80 to 83, the high half of 0F, which is zero and so gives
    // four times "1".
    EXPECT_EQ(lines[0].substr(160), "1 1 1 1 ");
    // The second row is all zero bytes, so equality shows that the set bits in the low half of
    // byte 11 and in byte 12 leave no trace.
    EXPECT_EQ(lines[0].substr(16), lines[1].substr(16));
}

TEST(BitText, OnlyTheEndOfTheFirst1000BytesCountsNotTheHeader) {
    test::TempDir dir;
    const std::string rows = RandomBytes(576, 3);
    // Both files stay under 1000 bytes (638 and 714), so the rows are found from the end of the
    // file, whatever the header's length or content.
    EXPECT_EQ(BitTextOf(dir, std::string(62, 'h') + rows), BitTextOf(dir, std::string(138, 'H') + rows));
    std::string longFile = RandomBytes(1200, 5);
    const std::vector<std::string> before = BitTextOf(dir, longFile);
    // Both replacements keep the length at 1200. They blank everything outside the 576 bytes that
    // end at offset 999, as 1000 - 576 = 424.
    longFile.replace(1000, 200, 200, '\0');
    longFile.replace(0, 424, 424, '\0');
    EXPECT_EQ(BitTextOf(dir, longFile), before) << "rows come from offsets 424 to 999 only";
}

TEST(BitText, RefusesAFileTooShortForTheRowsAndAddsNothing) {
    test::TempDir dir;
    // 575 is one byte short of 48 rows of 12 bytes, the nearest size that must be refused.
    for (std::size_t size : {0u, 62u, 575u}) {
        SCOPED_TRACE(size);
        dir.Write("small.bmp", std::string(size, '\0'));
        TRichEdit pane;
        EXPECT_THROW_MSG(AddBitText(dir.File("small.bmp"), pane), Exception,
                         "Bitmap \"" + dir.File("small.bmp") +
                             "\" is too short for an 84 x 48 one-bit image: its pixel rows need 576 bytes, "
                             "the file has " +
                             std::to_string(size));
        EXPECT_EQ(pane.Length(), 0);
    }
    TRichEdit pane;
    EXPECT_THROW_MSG(AddBitText(dir.File("missing.bmp"), pane), EInOutError, "File not found");
}

}  // namespace
}  // namespace tavrik
