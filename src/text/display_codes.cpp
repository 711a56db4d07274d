#include "text/display_codes.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace tavrik {

int NextDisplayCode(Unit7& u, TRichEdit& source) {
    // The scan state is worked on in locals and stored once: through the two
    // references the compiler would store and reload it at every position.
    std::int32_t textPos = u.TextPos;
    std::int32_t spaceRun = u.SpaceRun;
    std::int32_t charCode = u.CharCode;
    for (;;) {
        source.SetSelStart(textPos);
        source.SetSelLength(1);
        const std::u32string_view t = source.SelText();
        // Compared by hand rather than with U" ": this runs for every position.
        const bool space = t.size() == 1 && t[0] == U' ';

        if (t.size() == 1)
            if (const std::optional<int> code = DisplayCodeOf(t[0])) charCode = *code;
        if (t.empty() || space) {
            spaceRun = spaceRun + 1;
            if (spaceRun == 1) charCode = kBlankCode;
            if (spaceRun >= 2 && spaceRun <= kLastDroppedBlank) {
                textPos = textPos + 1;
                continue;  // dropped: this blank yields no code
            }
            if (spaceRun > kSpaceCycle - 1) spaceRun = 0;
        }
        if (!space) spaceRun = 0;
        textPos = textPos + 1;
        u.TextPos = textPos;
        u.SpaceRun = spaceRun;
        u.CharCode = charCode;
        return charCode;
    }
}

}  // namespace tavrik
