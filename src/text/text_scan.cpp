#include "text/text_scan.h"

#include <algorithm>

#include "state/unit7.h"
#include "text/display_codes.h"

namespace tavrik {

TextScan ScanText(TRichEdit& pane, int charCode) {
    Unit7 u;
    u.CharCode = charCode;
    TextScan scan;
    for (int i = 0; i < kTextImageBytes; ++i) {
        scan.Codes[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(NextDisplayCode(u, pane));
        const int read = u.TextPos - 1;  // the position that yielded the code
        scan.Sources[static_cast<std::size_t>(i)] = read < pane.Length() ? read : -1;
    }
    scan.End = u.TextPos;
    return scan;
}

TextPlace PlaceOf(std::u32string_view text, std::size_t position) {
    const std::u32string_view before = text.substr(0, std::min(position, text.size()));
    TextPlace place;
    place.Line = 1 + static_cast<int>(std::count(before.begin(), before.end(), U'\n'));
    const std::size_t lineStart = before.rfind(U'\n') == std::u32string_view::npos ? 0 : before.rfind(U'\n') + 1;
    place.Column = 1 + static_cast<int>(position - lineStart);
    return place;
}

}  // namespace tavrik
