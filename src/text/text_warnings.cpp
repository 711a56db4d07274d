#include "text/text_warnings.h"

#include <algorithm>
#include <array>

#include "display/geometry.h"
#include "text/display_codes.h"
#include "text/text_scan.h"
#include "toolkit/charset.h"

namespace tavrik {
namespace {

// A space or a character of the table: nothing to say of it. The table is
// looked up once for all of ASCII, as this is asked of every character.
const std::array<bool, 128> kPlain = [] {
    std::array<bool, 128> plain{};
    for (char32_t c = 0; c < plain.size(); ++c) plain[c] = c == U' ' || DisplayCodeOf(c).has_value();
    return plain;
}();

bool Plain(char32_t c) { return c < kPlain.size() && kPlain[c]; }

}  // namespace

TextWarnings WarnText(TRichEdit& pane, int charCode) {
    const std::u32string& text = pane.Text();
    TextWarnings warnings;
    // Each position yields at most one code, so such a text ends before the image
    // does: this pass is all that a text with nothing to say costs. A longer text
    // is read only as far as the image takes it, however long it is.
    if (text.size() <= static_cast<std::size_t>(kTextImageBytes) && std::all_of(text.begin(), text.end(), Plain))
        return warnings;

    // Visited rather than kept: the 40 KB of a whole scan are pages to fault in.
    const int end = VisitText(pane, charCode, [&](std::uint8_t code, int at) {
        if (at < 0) return;  // the text has ended
        const char32_t c = text[static_cast<std::size_t>(at)];
        if (Plain(c)) return;
        if (c == U'\r' && static_cast<std::size_t>(at) + 2 == text.size()) {
            warnings.FinalBreak = at;
        } else if (c == U'\r') {
            if (warnings.LineBreaks++ == 0) warnings.FirstLineBreak = at;
        } else if (c != U'\n') {
            warnings.Unshown.push_back({at, c, code});
        }
    });
    warnings.NoText = LooksLikeNoText(text);
    const auto read = static_cast<std::ptrdiff_t>(std::min<std::size_t>(static_cast<std::size_t>(end), text.size()));
    const auto left =
        std::find_if(text.begin() + read, text.end(), [](char32_t c) { return c != U' ' && c != U'\r' && c != U'\n'; });
    if (left != text.end()) warnings.FirstLeftOut = static_cast<int>(left - text.begin());
    return warnings;
}

}  // namespace tavrik
