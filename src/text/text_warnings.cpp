#include "text/text_warnings.h"

#include <algorithm>

#include "display/geometry.h"
#include "text/display_codes.h"
#include "text/text_scan.h"

namespace tavrik {

TextWarnings WarnText(TRichEdit& pane, int charCode) {
    const std::u32string& text = pane.Text();
    TextWarnings warnings;
    // Each position yields at most one code, so such a text ends before the image does.
    const bool plain =
        std::all_of(text.begin(), text.end(), [](char32_t c) { return c == U' ' || DisplayCodeOf(c).has_value(); });
    if (plain && text.size() <= static_cast<std::size_t>(kTextImageBytes)) return warnings;

    const TextScan scan = ScanText(pane, charCode);
    for (std::size_t i = 0; i < scan.Sources.size(); ++i) {
        const int at = scan.Sources[i];
        if (at < 0) break;  // the text has ended
        const char32_t c = text[static_cast<std::size_t>(at)];
        if (c == U'\r') {
            if (warnings.LineBreaks++ == 0) warnings.FirstLineBreak = at;
        } else if (c != U'\n' && c != U' ' && !DisplayCodeOf(c)) {
            warnings.Unshown.push_back({at, c, scan.Codes[i]});
        }
    }
    const auto left =
        std::find_if(text.begin() + std::min<std::size_t>(static_cast<std::size_t>(scan.End), text.size()), text.end(),
                     [](char32_t c) { return c != U' ' && c != U'\r' && c != U'\n'; });
    if (left != text.end()) warnings.FirstLeftOut = static_cast<int>(left - text.begin());
    return warnings;
}

}  // namespace tavrik
