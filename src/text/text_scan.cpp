/*
 * Records the codes SAVE would take from a pane with the position behind each, and turns a text
 * position into a line and column.
 */
#include "text/text_scan.h"

#include <algorithm>

#include "state/unit7.h"
#include "text/display_codes.h"

namespace tavrik {

TextScan ScanText(TRichEdit& pane, int charCode) {
    TextScan scan;
    std::size_t i = 0;
    scan.End = VisitText(pane, charCode, [&](std::uint8_t code, int position) {
        // The index needs no check: VisitText calls this exactly kTextImageBytes times, the length
        // of both arrays.
        scan.Codes[i] = code;
        scan.Sources[i++] = position;
    });
    return scan;
}

TextPlace PlaceOf(std::u32string_view text, std::size_t position) {
    const std::u32string_view before = text.substr(0, std::min(position, text.size()));
    TextPlace place;
    place.Line = 1 + static_cast<int>(std::count(before.begin(), before.end(), U'\n'));
    const std::size_t lastBreak = before.rfind(U'\n');
    const std::size_t lineStart = lastBreak == std::u32string_view::npos ? 0 : lastBreak + 1;
    place.Column = 1 + static_cast<int>(position - lineStart);
    return place;
}

}  // namespace tavrik
