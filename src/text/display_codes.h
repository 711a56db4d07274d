#pragma once

#include <optional>

#include "state/unit7.h"
#include "toolkit/richedit.h"

namespace tavrik {

inline constexpr int kBlankCode = 255;  // a blank, the apostrophe, and every position past the text
inline constexpr int kSpaceCycle = 31;  // blanks 1, 30 and 31 of every cycle yield a code

// The display code of a one-character text, or nothing when no row of the
// table holds it (the space is in no row; the run rule handles it).
std::optional<int> DisplayCodeOf(char32_t c);

// The character a code stands for on the display, from the same table; 255 is a
// blank (the apostrophe's code too). Nothing for a code that no character yields.
std::optional<char32_t> CharacterOfCode(int code);

// Reads the source pane from TextPos on and returns the next display code:
// a table character yields its code, a character in no row repeats the code
// before it, and runs of blanks are shortened to 3 codes per 31.
int NextDisplayCode(Unit7& u, TRichEdit& source);

}  // namespace tavrik
