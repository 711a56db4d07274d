#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "display/geometry.h"
#include "state/unit7.h"
#include "text/display_codes.h"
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
// before the text, and hands over each code with the position that yields it
// (-1 past the end of the text). Returns the position just past the last one
// read. Only the pane's selection changes.
// A template, so that the visitor is inlined: a warnings scan pays per code.
template <typename Each>
int VisitText(TRichEdit& pane, int charCode, Each&& each) {
    Unit7 u;
    u.CharCode = charCode;
    for (int i = 0; i < kTextImageBytes; ++i) {
        const auto code = static_cast<std::uint8_t>(NextDisplayCode(u, pane));
        const int read = u.TextPos - 1;  // the position that yielded the code
        each(code, read < pane.Length() ? read : -1);
    }
    return u.TextPos;
}

// The same, kept whole.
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
