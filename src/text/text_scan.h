#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "display/geometry.h"
#include "toolkit/richedit.h"

namespace tavrik {

// The codes of a text image and where each comes from, as SAVE reads the pane.
struct TextScan {
    std::array<std::uint8_t, kTextImageBytes> Codes{};
    // The pane position that yields each code; -1 for a position past the end of the text.
    std::array<int, kTextImageBytes> Sources{};
    int End = 0;  // just past the last position read
};

// Reads the pane from its first position as SAVE does, `charCode` being the code
// before the text. Only the pane's selection changes.
TextScan ScanText(TRichEdit& pane, int charCode);

// The line and column of a pane position, both from 1, columns counted in the
// pane's characters; a line break's carriage return is the column after its
// line's last character. The end of the text has a place too.
struct TextPlace {
    int Line = 1;
    int Column = 1;
};
TextPlace PlaceOf(std::u32string_view text, std::size_t position);

}  // namespace tavrik
