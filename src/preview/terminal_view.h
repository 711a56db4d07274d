#pragma once

#include <string>
#include <vector>

#include "preview/display_picture.h"

namespace tavrik {

// How dots become characters: half blocks hold 1 x 2 dots a cell (▀ ▄ █ and
// space), braille cells 2 x 4 (U+2800 + one bit a dot, a raised dot a set dot).
enum class DotCells { HalfBlocks, Braille };

struct TerminalForm {
    DotCells Cells = DotCells::HalfBlocks;
    int PanelsInARow = 1;
};

// The least dense cells that put `panels` panels side by side within `width`
// columns; braille, as many panels a row as fit (at least one), when none do.
TerminalForm ChooseForm(int width, int panels);

// The lines, without the last line feed, that tell how to read the cells.
std::string Legend(DotCells cells);

// A picture as framed UTF-8 text lines under a title line, every line as wide
// as the frame: 86 columns in half blocks, 44 in braille.
std::vector<std::string> TerminalPanel(const DotPicture& picture, const std::string& title, DotCells cells);

// Panels of the same height, side by side two columns apart, at most
// `form.PanelsInARow` to a row, a blank line between rows.
std::vector<std::string> SideBySide(const std::vector<std::vector<std::string>>& panels, const TerminalForm& form);

// The terminal columns `line` takes: every character used here takes one.
int Columns(const std::string& line);

// `text` with each line broken at blanks into lines of at most `width`
// columns, the pieces after the first indented two columns more than their
// line; a word wider than that keeps a line of its own.
std::string Wrapped(const std::string& text, int width);

}  // namespace tavrik
