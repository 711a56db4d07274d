#pragma once

#include "display/character_table.h"
#include "state/unit7.h"
#include "toolkit/richedit.h"

namespace tavrik {

inline constexpr int kSpaceCycle = 31;  // blanks 1, 30 and 31 of every cycle yield a code
// Blanks 2 to this one of a cycle are dropped, so that a code reads at most
// this many positions.
inline constexpr int kLastDroppedBlank = kSpaceCycle - 2;

// Reads the source pane from TextPos on and returns the next display code: a
// character of the display's table (DisplayCodeOf) yields its code, a character
// in no row repeats the code before it, and runs of blanks are shortened to 3
// codes per 31.
int NextDisplayCode(Unit7& u, TRichEdit& source);

}  // namespace tavrik
