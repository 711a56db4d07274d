#include "bitmap/bank_packing.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/bitmaps.h"
#include "support/expect_error.h"
#include "toolkit/charset.h"
#include "toolkit/errors.h"

namespace tavrik {
namespace {

TRichEdit PaneWith(const std::vector<std::string>& lines) {
    TRichEdit pane;
    for (const std::string& line : lines) pane.AddLine(line);
    return pane;
}

std::vector<std::uint8_t> Pack(Unit7& u, TRichEdit& pane) {
    BeginAdd(u);
    PackBanks(u, pane);
    EXPECT_EQ(u.RecordNo, 504);
    return std::vector<std::uint8_t>(u.ImageBuf.begin() + 1, u.ImageBuf.begin() + 505);
}

TEST(PackBanks, TurnsTheBitTextIntoColumnBytesBankByBank) {
    Unit7 u;
    TRichEdit ones = PaneWith(test::UniformBitText('1'));
    EXPECT_EQ(Pack(u, ones), std::vector<std::uint8_t>(504, 0x00));
    EXPECT_EQ(ones.Length(), 0) << "every line read is deleted";
    TRichEdit zeros = PaneWith(test::UniformBitText('0'));
    EXPECT_EQ(Pack(u, zeros), std::vector<std::uint8_t>(504, 0xFF));

    // Lines after the bit text stay; the selection is where the last read left
    // it once its line was deleted: at place 166, within what is left.
    std::vector<std::string> more = test::UniformBitText('0');
    more.push_back(std::string(200, '7'));
    more.push_back("rest");
    TRichEdit longer = PaneWith(more);
    Pack(u, longer);
    EXPECT_EQ(longer.Text(), std::u32string(200, U'7') + U"\r\nrest\r\n");
    EXPECT_EQ(longer.SelStart(), 166);
    EXPECT_EQ(longer.SelLength(), 0);
    more.erase(more.end() - 2);
    TRichEdit shorter = PaneWith(more);
    Pack(u, shorter);
    EXPECT_EQ(shorter.SelStart(), 6);
    EXPECT_EQ(shorter.SelLength(), 0);
}

TEST(PackBanks, OneLitPixelSetsExactlyItsBit) {
    struct Row {
        int line;      // 1-based
        int position;  // 0-based in the line
        int place;     // 1-based in ImageBuf
        std::uint8_t byte;
    };
    const Row rows[] = {
        {1, 0, 1, 0x01}, {8, 166, 84, 0x80}, {9, 0, 85, 0x01}, {48, 166, 504, 0x80}, {20, 40, 189, 0x08}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.place);
        std::vector<std::string> text = test::UniformBitText('1');
        text[static_cast<std::size_t>(row.line - 1)][static_cast<std::size_t>(row.position)] = '0';
        TRichEdit pane = PaneWith(text);
        Unit7 u;
        std::vector<std::uint8_t> expected(504, 0x00);
        expected[static_cast<std::size_t>(row.place - 1)] = row.byte;
        EXPECT_EQ(Pack(u, pane), expected);
    }
}

TEST(PackBanks, AnyDigitButOneSetsTheBitAndOddPositionsAreNeverRead) {
    const test::PixelBits pixels = test::PatternPixels(11);
    std::vector<std::string> text;
    for (const auto& row : pixels) {
        std::string line;
        for (std::size_t col = 0; col < 84; ++col) {
            line += row[col] ? "023456789"[col % 9] : '1';
            line += "x*- Q"[col % 5];
        }
        line += "trailing text after position 167";
        text.push_back(line);
    }
    text.push_back("left for later");
    TRichEdit pane = PaneWith(text);
    Unit7 u;
    EXPECT_EQ(Pack(u, pane), test::DisplayImage(pixels));
    EXPECT_EQ(pane.Text(), U"left for later\r\n") << "lines after the 48th stay";
}

TEST(PackBanks, StopsAtTheFirstReadThatIsNotADigit) {
    struct Row {
        const char* name;
        std::vector<std::string> text;
        const char* message;
        int linesLeft;
        int bytesCopied;
        int selStart, selLength;  // the failed read's selection
    };
    std::vector<std::string> letter = test::UniformBitText('1');
    letter[10][6] = 'H';
    std::vector<std::string> shortLine = test::UniformBitText('1');
    shortLine[2].resize(100);
    std::vector<std::string> tenLines = test::UniformBitText('0');
    tenLines.resize(10);
    const Row rows[] = {
        {"a letter", letter, "'H' is not a valid integer value", 38, 84, 6, 1},
        {"a line too short", shortLine, "'\r' is not a valid integer value", 46, 0, 100, 1},
        {"too few lines", tenLines, "'' is not a valid integer value", 0, 84, 0, 0},
        {"an empty pane", {}, "'' is not a valid integer value", 0, 0, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TRichEdit pane = PaneWith(row.text);
        Unit7 u;
        u.AddrLow = 0x12;
        BeginAdd(u);
        EXPECT_THROW_MSG(PackBanks(u, pane), EConvertError, row.message);
        EXPECT_EQ(pane.LineCount(), row.linesLeft);
        EXPECT_EQ(pane.SelStart(), row.selStart);
        EXPECT_EQ(pane.SelLength(), row.selLength);
        EXPECT_EQ(u.TextPos, row.selStart + 1) << "TextPos moves on before the read is converted";
        EXPECT_EQ(u.RecordNo, row.bytesCopied);
        EXPECT_EQ(u.AddrLow, 0x12);
        EXPECT_EQ(u.CheckSum, 65520);

        const std::u32string before = pane.Text();
        BeginAdd(u);
        EXPECT_THROW_MSG(PackBanks(u, pane), EConvertError, row.message);  // the next ADD fails alike
        EXPECT_EQ(pane.Text(), before) << "and deletes nothing";
    }
}

// A bank is packed a bank at a time while its eight rows are rows of digits,
// a row at a time where the text ends before a whole bank of them, and a
// character at a time where it ends before a whole row: the same bits give the
// same bytes on every path, each byte as the display takes it.
TEST(PackBanks, EveryPathGivesTheSameBytesForTheSameBits) {
    std::uint32_t seed = 46;  // a fixed sequence: the same picture on every run
    std::vector<std::vector<bool>> set(48, std::vector<bool>(84));
    for (auto& row : set)
        for (auto&& dot : row) {
            seed = seed * 1664525 + 1013904223;
            dot = (seed >> 24) % 3 == 0;
        }
    std::vector<std::uint8_t> expected(504);
    for (std::size_t y = 0; y < 48; ++y)
        for (std::size_t x = 0; x < 84; ++x)
            if (set[y][x]) expected[84 * (y / 8) + x] |= static_cast<std::uint8_t>(1U << (y % 8));

    struct Row {
        std::string name;
        char dark;  // any digit but 1 is a set bit
        bool lastRowCut;
    };
    const Row rows[] = {
        {"every bank at once", '0', false},
        {"every bank at once, dark as 5", '5', false},
        {"the last bank a row at a time, its last row a character at a time", '0', true},
        {"the same, dark as 5", '5', true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::u32string text;
        for (std::size_t y = 0; y < 48; ++y) {
            for (std::size_t x = 0; x < 84; ++x) text += {static_cast<char32_t>(set[y][x] ? row.dark : '1'), U' '};
            text += U"\r\n";
        }
        // Without its last space and break, the last row is shorter than a
        // bit text line: its digits are read one by one.
        if (row.lastRowCut) text.resize(text.size() - 3);
        TRichEdit pane;
        pane.SetText(text);
        Unit7 u;
        EXPECT_EQ(Pack(u, pane), expected);
    }
}

}  // namespace
}  // namespace tavrik
