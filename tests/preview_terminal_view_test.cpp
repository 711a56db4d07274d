/*
 * Tests the drawing of dot pictures as text and the fitting of that text to a terminal's width.
 * TerminalPanel is checked against exact lines and then by reading its characters back into dots
 * with Decoded. ChooseForm picks the cell type and the number of panels in a row, and SideBySide
 * lays the panels out by that form. Widths are counted in terminal columns throughout, since the
 * drawing characters take several bytes each.
 */
#include "preview/terminal_view.h"

#include <gtest/gtest.h>

namespace tavrik {
namespace {

// One panel in a row, which makes SideBySide stack its panels.
constexpr TerminalForm kHalfBlocks{DotCells::HalfBlocks, 1};

TEST(TerminalPanel, DrawsTwoDotRowsALineInsideAFrameUnderItsTitle) {
    DotPicture picture;
    picture.Set(0, 0, true);                           // top only
    picture.Set(1, 1, true);                           // bottom only
    picture.Set(2, 0, true), picture.Set(2, 1, true);  // both
    picture.Set(83, 47, true);                         // the last dot, bottom right
    const std::vector<std::string> lines = TerminalPanel(picture, "image 1", DotCells::HalfBlocks);
    // A title, two frame rules and 48 / 2 = 24 dot lines make 27. Each line is 84 cells plus two
    // frame columns, 86 wide, so the seven-character title is padded with 79 blanks.
    ASSERT_EQ(lines.size(), 27u);
    EXPECT_EQ(lines[0], "image 1" + std::string(79, ' '));
    std::string rule;
    for (int i = 0; i < 84; ++i) rule += "\u2500";
    EXPECT_EQ(lines[1], "\u250C" + rule + "\u2510");
    EXPECT_EQ(lines[2], "\u2502\u2580\u2584\u2588" + std::string(81, ' ') + "\u2502");
    EXPECT_EQ(lines[3], "\u2502" + std::string(84, ' ') + "\u2502");
    EXPECT_EQ(lines[25], "\u2502" + std::string(83, ' ') + "\u2584\u2502");
    EXPECT_EQ(lines[26], "\u2514" + rule + "\u2518");
    // A title wider than the panel is cut at 86 columns, or it would push the neighbouring panel
    // out of place.
    EXPECT_EQ(TerminalPanel(picture, std::string(100, 't'), DotCells::HalfBlocks)[0], std::string(86, 't'));
}

TEST(TerminalPanel, DrawsFourDotRowsALineInBrailleCells) {
    DotPicture picture;
    picture.Set(0, 0, true), picture.Set(0, 3, true);  // dots 1 and 7 of the first cell
    picture.Set(3, 1, true);                           // dot 5 of the second
    picture.Set(83, 47, true);                         // dot 8 of the last
    const std::vector<std::string> lines = TerminalPanel(picture, "source \u00E9t\u00E9.bmp", DotCells::Braille);
    // Cells are two dots wide and four high, so 48 rows take 12 lines plus title and rules, and a
    // line is 42 cells plus the frame, 44 wide.
    ASSERT_EQ(lines.size(), 15u);
    // The title has 14 characters but 16 bytes in UTF-8, so padding by bytes would come out two
    // blanks short.
    EXPECT_EQ(lines[0], "source \u00E9t\u00E9.bmp" + std::string(30, ' '));
    std::string empty;
    for (int i = 0; i < 40; ++i) empty += "\u2800";
    // Dot n adds bit n - 1 to U+2800. Dots 1 and 7 give 0x01 + 0x40, hence U+2841; dot 5 gives
    // 0x10, hence U+2810.
    EXPECT_EQ(lines[2], "\u2502\u2841\u2810" + empty + "\u2502");
    EXPECT_EQ(lines[13], "\u2502" + empty + "\u2800\u2880\u2502");
    EXPECT_EQ(TerminalPanel(picture, std::string(50, 't'), DotCells::Braille)[0], std::string(44, 't'));
}

// The dots the lines of a panel show, read as its legend says.
DotPicture Decoded(const std::vector<std::string>& lines, DotCells cells) {
    DotPicture picture;
    const int rowsALine = cells == DotCells::Braille ? 4 : 2;
    // Skips the title and top rule at the start and the bottom rule at the end.
    for (std::size_t l = 2; l + 1 < lines.size(); ++l) {
        const std::u32string line = [&] {
            std::u32string out;  // the lines hold one-, two- and three-byte characters only
            for (std::size_t i = 0; i < lines[l].size();) {
                const auto b = static_cast<unsigned char>(lines[l][i]);
                // The lead byte tells the length, and the mask on the next line keeps its payload
                // bits; each following byte adds six more. The frame's E2 94 82 becomes 0x2502.
                // After this, one index step is one cell.
                const int n = b < 0x80 ? 1 : b < 0xE0 ? 2 : 3;
                char32_t c = n == 1 ? b : n == 2 ? b & 0x1Fu : b & 0x0Fu;
                for (int k = 1; k < n; ++k)
                    c = c << 6 | (static_cast<unsigned char>(lines[l][i + static_cast<std::size_t>(k)]) & 0x3Fu);
                out += c;
                i += static_cast<std::size_t>(n);
            }
            return out;
        }();
        const int top = static_cast<int>(l - 2) * rowsALine;
        // The first and last characters are the frame, so cell x starts at dot column x - 1, or
        // twice that in braille.
        for (std::size_t x = 1; x + 1 < line.size(); ++x) {
            const char32_t c = line[x];
            const int left = static_cast<int>(x - 1) * (cells == DotCells::Braille ? 2 : 1);
            if (cells == DotCells::HalfBlocks) {
                // A full block counts for both halves, and a blank clears both.
                picture.Set(left, top, c == U'\u2580' || c == U'\u2588');
                picture.Set(left, top + 1, c == U'\u2584' || c == U'\u2588');
                continue;
            }
            // Unicode's braille dots 1 2 3 7 down the left, 4 5 6 8 down the right.
            const int dot[2][4] = {{1, 2, 3, 7}, {4, 5, 6, 8}};
            for (int dx = 0; dx < 2; ++dx)
                for (int dy = 0; dy < 4; ++dy)
                    picture.Set(left + dx, top + dy, ((c - 0x2800) >> (dot[dx][dy] - 1) & 1) != 0);
        }
    }
    return picture;
}

TEST(TerminalPanel, EveryDotReadsBackInEachForm) {
    DotPicture picture;  // every dot's neighbours differ from it somewhere, and the corners are set
    // The varied pattern exposes swapped or misplaced dots within a cell, which a sparse picture
    // could miss.
    for (int r = 0; r < kDisplayRows; ++r)
        for (int c = 0; c < kDisplayColumns; ++c) picture.Set(c, r, (c * 7 + r * 13 + c * r) % 5 < 2);
    picture.Set(0, 0, true), picture.Set(83, 0, true), picture.Set(0, 47, true), picture.Set(83, 47, true);
    for (const DotCells cells : {DotCells::HalfBlocks, DotCells::Braille}) {
        SCOPED_TRACE(static_cast<int>(cells));
        const std::vector<std::string> lines = TerminalPanel(picture, "t", cells);
        const DotPicture back = Decoded(lines, cells);
        for (int r = 0; r < kDisplayRows; ++r)
            for (int c = 0; c < kDisplayColumns; ++c) ASSERT_EQ(back.At(c, r), picture.At(c, r)) << c << ", " << r;
    }
}

TEST(ChooseForm, TakesTheLeastDenseCellsThatPutTheRowSideBySide) {
    // Half-block panels are 86 columns wide and braille ones 44, with two columns between
    // neighbours. Two panels thus need 174 or 90 columns and three need 262 or 136, and the table
    // tests both sides of several such limits. When even braille cannot hold the whole row, as
    // many panels as fit go side by side, but at least one, even at 30 columns.
    const struct {
        int Width, Panels;
        DotCells Cells;
        int InARow;
    } rows[] = {{80, 1, DotCells::Braille, 1},  {85, 1, DotCells::Braille, 1},    {86, 1, DotCells::HalfBlocks, 1},
                {30, 1, DotCells::Braille, 1},  {80, 2, DotCells::Braille, 1},    {90, 2, DotCells::Braille, 2},
                {100, 2, DotCells::Braille, 2}, {173, 2, DotCells::Braille, 2},   {174, 2, DotCells::HalfBlocks, 2},
                {80, 3, DotCells::Braille, 1},  {100, 3, DotCells::Braille, 2},   {136, 3, DotCells::Braille, 3},
                {261, 3, DotCells::Braille, 3}, {262, 3, DotCells::HalfBlocks, 3}};
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.Width) + " columns, " + std::to_string(row.Panels) + " panels");
        const TerminalForm form = ChooseForm(row.Width, row.Panels);
        EXPECT_EQ(form.Cells, row.Cells);
        EXPECT_EQ(form.PanelsInARow, row.InARow);
    }
}

TEST(ChooseForm, NoLineIsWiderThanTheColumnsGiven) {
    const DotPicture picture;
    for (const int width : {80, 89, 100, 135, 174, 200, 262})
        for (int panels = 1; panels <= 3; ++panels) {
            SCOPED_TRACE(std::to_string(width) + " columns, " + std::to_string(panels) + " panels");
            const TerminalForm form = ChooseForm(width, panels);
            // The 60-character title is wider than a braille panel, so an uncut title would show
            // up as an overlong line.
            const std::vector<std::vector<std::string>> drawn(static_cast<std::size_t>(panels),
                                                              TerminalPanel(picture, std::string(60, 't'), form.Cells));
            std::vector<std::string> lines = SideBySide(drawn, form);
            // The added newline lets the loop below find the legend's last line as well.
            const std::string legend = Legend(form.Cells) + "\n";
            for (std::size_t at = 0, end; (end = legend.find('\n', at)) != std::string::npos; at = end + 1)
                lines.push_back(legend.substr(at, end - at));
            for (const std::string& line : lines) EXPECT_LE(Columns(line), width) << line;
        }
}

TEST(SideBySide, PutsPanelsTwoColumnsApartAndTrimsTheLineEnds) {
    // The first line of each panel is padded to the full 86 columns: the 85 blanks after "a" plus
    // the gap of two give 87 before "b". The second panel is a line shorter, and nothing may trail
    // after "x". Stacked panels are parted by an empty line.
    const std::vector<std::string> a{"a" + std::string(85, ' '), "x"}, b{"b" + std::string(85, ' ')};
    EXPECT_EQ(SideBySide({a, b}, {DotCells::HalfBlocks, 2}),
              (std::vector<std::string>{"a" + std::string(87, ' ') + "b", "x"}));
    EXPECT_EQ(SideBySide({a, b}, kHalfBlocks), (std::vector<std::string>{"a", "x", "", "b"}));
}

TEST(Wrapped, BreaksEachLineAtBlanksAndIndentsWhatGoesOn) {
    // A continued line is indented two columns deeper than the line it continues, so the note,
    // itself indented by two, goes on at four. At width 13, "  note: a" would reach 14 with the
    // next word, while "    note that" fits exactly. In the braille row the first two words take 4
    // columns but 10 bytes, so they stay together at width 5. Empty lines and a final newline are
    // kept.
    const struct {
        const char* Text;
        int Width;
        const char* Lines;
    } rows[] = {
        {"one two three", 80, "one two three"},
        {"one two three", 7, "one two\n  three"},
        {"one two three", 3, "one\n  two\n  three"},  // a word wider than the rest keeps its line
        {"a verdict\n  note: a note that goes on\n", 13, "a verdict\n  note: a\n    note that\n    goes on\n"},
        {"\u28ff \u2801\u2802 x", 5, "\u28ff \u2801\u2802\n  x"},  // columns, not bytes
        {"", 5, ""},
        {"a\n\nb\n", 5, "a\n\nb\n"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Text);
        EXPECT_EQ(Wrapped(row.Text, row.Width), row.Lines);
    }
}

}  // namespace
}  // namespace tavrik
