#pragma once

#include <vector>

#include "toolkit/richedit.h"

namespace tavrik {

// A character in no row of the display's table: it shows as the code before it.
struct UnshownCharacter {
    int Position = 0;  // in the pane
    char32_t Character = 0;
    int ShownAs = 0;
};

// What SAVE makes of a text that the display will not show as it is written;
// the listing itself is not changed by any of it.
struct TextWarnings {
    std::vector<UnshownCharacter> Unshown;  // in text order, line breaks aside
    int LineBreaks = 0;                     // each shows as the code before it, twice (CR, LF)
    int FirstLineBreak = -1;
    int FinalBreak = -1;    // the one that ends the text, as an editor saves it; not among LineBreaks
    int FirstLeftOut = -1;  // the first character past the image's codes, blanks and line breaks aside
    bool NoText = false;    // see LooksLikeNoText
    bool Any() const { return !Unshown.empty() || LineBreaks > 0 || FinalBreak >= 0 || FirstLeftOut >= 0 || NoText; }
};

// Reads the pane as SAVE will, `charCode` being the code before the text; only
// the part of the text that the image takes is warned of. A text of table
// characters and spaces that cannot fill the image costs one pass over it.
TextWarnings WarnText(TRichEdit& pane, int charCode);

}  // namespace tavrik
