/*
 * Draws DotPictures as framed text and lays the frames out within a terminal's width. ChooseForm
 * settles the kind of cell and the panels in a row; TerminalPanel renders with those cells, and
 * SideBySide joins the lines by the same form. Widths are counted in characters, not bytes,
 * because the block, braille and frame characters take three bytes each in UTF-8. 84 columns and
 * 48 rows divide evenly by both cell shapes, so no cell reads past the picture.
 */
#include "preview/terminal_view.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace tavrik {
namespace {

constexpr const char* kUpper = "\u2580";  // ▀
constexpr const char* kLower = "\u2584";  // ▄
constexpr const char* kFull = "\u2588";   // █
constexpr int kGap = 2;

struct CellShape {
    int Columns, Rows;
};

CellShape ShapeOf(DotCells cells) { return cells == DotCells::Braille ? CellShape{2, 4} : CellShape{1, 2}; }

int PanelWidth(DotCells cells) { return kDisplayColumns / ShapeOf(cells).Columns + 2; }

// Three panels take 3 * 86 + 2 * 2 = 262 columns in half blocks and 3 * 44 + 2 * 2 = 136 in
// braille.
int RowWidth(DotCells cells, int panels) { return panels * PanelWidth(cells) + (panels - 1) * kGap; }

std::string Repeat(const char* piece, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += piece;
    return out;
}

// Writes one byte or three, which suits codes below U+0080 and from U+0800 to U+FFFF; the braille
// cells lie in the second range. U+2801 becomes E2 A0 81.
std::string Utf8(char32_t c) {
    if (c < 0x80) return std::string(1, static_cast<char>(c));
    return {static_cast<char>(0xE0 | (c >> 12)), static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
            static_cast<char>(0x80 | (c & 0x3F))};
}

std::string HalfBlock(const DotPicture& picture, int c, int r) {
    const bool top = picture.At(c, r), bottom = picture.At(c, r + 1);
    return top && bottom ? kFull : top ? kUpper : bottom ? kLower : " ";
}

// Braille numbers its dots down the left column (1 2 3, then 7 below them) and
// down the right (4 5 6, then 8); dot n is bit n - 1 past U+2800.
std::string BrailleCell(const DotPicture& picture, int c, int r) {
    constexpr std::array<int, 8> kBit{0, 1, 2, 6, 3, 4, 5, 7};  // the left column's dots, then the right's
    char32_t cell = 0x2800;
    // i runs down the left column, then the right: i = 3 is the left column's lowest dot, bit 6,
    // and alone gives U+2840.
    for (int i = 0; i < 8; ++i)
        if (picture.At(c + i / 4, r + i % 4)) cell |= char32_t{1} << kBit[static_cast<std::size_t>(i)];
    return Utf8(cell);
}

// `text` cut or padded to `width` columns, never inside a character.
std::string Fitted(const std::string& text, int width) {
    std::string out;
    int columns = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool starts = (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80;
        // Only a byte that starts a character is counted or ends the loop, so the remaining bytes
        // of the last character that fits are still copied.
        if (starts && columns++ == width) break;
        out += text[i];
    }
    return out + std::string(static_cast<std::size_t>(std::max(0, width - Columns(out))), ' ');
}

}  // namespace

TerminalForm ChooseForm(int width, int panels) {
    for (const DotCells cells : {DotCells::HalfBlocks, DotCells::Braille})
        if (RowWidth(cells, panels) <= width) return {cells, panels};
    // With 100 columns for three panels, braille needs 136, then 90 for two, so two go in a row.
    // One panel is kept even where its 44 columns do not fit.
    int fit = panels;
    while (fit > 1 && RowWidth(DotCells::Braille, fit) > width) --fit;
    return {DotCells::Braille, fit};
}

std::string Legend(DotCells cells) {
    if (cells == DotCells::HalfBlocks) return "\u2588 a dot that is on (a set bit), two dot rows to a line";
    // The sample characters follow the bit order of kBit in BrailleCell and have to change with
    // it.
    return "\u28FF braille, 2 x 4 dots to a cell: a raised dot is a dot that is on (a set bit)\n"
           "  \u2801\u2802\u2804\u2840 the cell's left column from the top down, \u2808\u2810\u2820\u2880 its right";
}

std::vector<std::string> TerminalPanel(const DotPicture& picture, const std::string& title, DotCells cells) {
    const CellShape shape = ShapeOf(cells);
    const int inside = kDisplayColumns / shape.Columns;
    // The title is brought to the frame's full width, since SideBySide fills in missing lines but
    // does not widen short ones.
    std::vector<std::string> lines{Fitted(title, inside + 2), "\u250C" + Repeat("\u2500", inside) + "\u2510"};
    for (int r = 0; r < kDisplayRows; r += shape.Rows) {
        std::string line = "\u2502";
        for (int c = 0; c < kDisplayColumns; c += shape.Columns)
            line += cells == DotCells::Braille ? BrailleCell(picture, c, r) : HalfBlock(picture, c, r);
        lines.push_back(line + "\u2502");
    }
    lines.push_back("\u2514" + Repeat("\u2500", inside) + "\u2518");
    return lines;
}

std::vector<std::string> SideBySide(const std::vector<std::vector<std::string>>& panels, const TerminalForm& form) {
    const std::string blank(static_cast<std::size_t>(PanelWidth(form.Cells)), ' ');
    std::vector<std::string> lines;
    // PanelsInARow has to be at least 1, or `first` would not advance.
    for (std::size_t first = 0; first < panels.size(); first += static_cast<std::size_t>(form.PanelsInARow)) {
        const std::size_t end = std::min(panels.size(), first + static_cast<std::size_t>(form.PanelsInARow));
        std::size_t height = 0;
        for (std::size_t i = first; i < end; ++i) height = std::max(height, panels[i].size());
        if (first > 0) lines.emplace_back();
        for (std::size_t l = 0; l < height; ++l) {
            std::string line;
            for (std::size_t i = first; i < end; ++i) {
                if (i > first) line += std::string(kGap, ' ');
                line += l < panels[i].size() ? panels[i][l] : blank;
            }
            // On a line of blanks find_last_not_of gives npos, and npos + 1 is 0, so the whole
            // line is erased.
            line.erase(line.find_last_not_of(' ') + 1);
            lines.push_back(line);
        }
    }
    return lines;
}

int Columns(const std::string& line) {
    return static_cast<int>(
        std::count_if(line.begin(), line.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

std::string Wrapped(const std::string& text, int width) {
    std::string out;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        const std::string_view line(text.data() + start, end - start);
        const std::size_t indent = std::min(line.find_first_not_of(' '), line.size());
        std::string piece(line.substr(0, indent));
        bool bare = true;  // nothing but the indent yet
        for (std::size_t at = indent; at < line.size();) {
            const std::size_t blank = std::min(line.find(' ', at), line.size());
            const std::string word(line.substr(at, blank - at));
            at = blank + 1;
            // At width 12, "  one two three" breaks before "three", as 9 + 1 + 5 = 15 columns are
            // too many, and "three" follows four blanks on the next line. The first word of a
            // piece is taken whatever its width, so an overlong word does not leave a bare indent
            // before it.
            if (!bare && Columns(piece) + 1 + Columns(word) > width) {
                out += piece + "\n";
                piece = std::string(indent + 2, ' ');
                bare = true;
            }
            piece += (bare ? "" : " ") + word;
            bare = false;
        }
        out += piece;
        if (end < text.size()) out += "\n";
        start = end + 1;
    }
    return out;
}

}  // namespace tavrik
