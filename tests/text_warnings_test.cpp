/*
 * Checks the warnings about text that the display will not show as written. Each row sets a pane's
 * text, runs WarnText with the code in force before the text, and compares the result, flattened
 * to lines by LinesOf, with the expected lines. Positions are those in the pane, where a line
 * break takes two characters.
 */
#include "text/text_warnings.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "display/geometry.h"

namespace tavrik {
namespace {

// The warnings a line each, in the order tavrik-cli tells them.
std::string LinesOf(const TextWarnings& warnings) {
    std::string lines;
    for (const UnshownCharacter& u : warnings.Unshown) {
        // Room for "U+", up to eight hex digits and the closing NUL.
        char point[16];
        std::snprintf(point, sizeof point, "U+%04X", static_cast<unsigned>(u.Character));
        lines +=
            std::string(point) + " at " + std::to_string(u.Position) + " shows as " + std::to_string(u.ShownAs) + "\n";
    }
    if (warnings.LineBreaks > 0)
        lines += std::to_string(warnings.LineBreaks) + " line breaks, the first at " +
                 std::to_string(warnings.FirstLineBreak) + "\n";
    // Position 0 is a real place, so a negative value means there is none; the same holds for
    // FirstLeftOut.
    if (warnings.FinalBreak >= 0) lines += "the final line break at " + std::to_string(warnings.FinalBreak) + "\n";
    if (warnings.NoText) lines += "no text\n";
    if (warnings.FirstLeftOut >= 0) lines += "left out from " + std::to_string(warnings.FirstLeftOut) + "\n";
    return lines;
}

TEST(WarnText, TellsWhatTheDisplayWillNotShowAsWritten) {
    using namespace std::string_literals;
    // An image filled to its last byte: one character more is the first that does not fit.
    const std::u32string full(kTextImageBytes, U'x');
    struct Row {
        const char* name;
        std::u32string text;
        int charCode;
        std::string lines;
    };
    // A character in no row shows as the code before it: in "A@B{c`" the @ takes A's 0, the {
    // takes B's 1 and the ` takes c's 28. In "ab\ncd\n\n" the breaks sit at 2, 6 and 8, and the
    // last is told apart from the other two. Blanks are shortened before they fill the image, yet
    // 100000 of them still give more than 8192 codes, so the x after them is left out.
    const Row rows[] = {
        {"table characters and spaces", U"Hello, display!  (0-9) [a_b]", 0, ""},
        {"nothing", U"", 0, ""},
        {"a character in no row, after a letter", U"A\u00E9", 0, "U+00E9 at 1 shows as 0\n"},
        {"one first, the code before the text", U"\u00E9A", 7, "U+00E9 at 0 shows as 7\n"},
        {"ASCII in no row", U"A@B{c`", 0, "U+0040 at 1 shows as 0\nU+007B at 3 shows as 1\nU+0060 at 5 shows as 28\n"},
        {"after a run of blanks", U"A" + std::u32string(40, U' ') + U"\u00E9", 0, "U+00E9 at 41 shows as 255\n"},
        {"beyond the basic plane", U"z\U0001F600", 0, "U+1F600 at 1 shows as 51\n"},
        // SetText makes each line break CR LF.
        {"line breaks, the last one final", U"ab\ncd\n\n", 0,
         "2 line breaks, the first at 2\nthe final line break at 8\n"},
        {"a final line break alone", U"ab\n", 0, "the final line break at 2\n"},
        {"a final line break past the image", full + U"\n", 0, ""},
        {"NULs", U"A\0B"s, 0, "U+0000 at 1 shows as 0\nno text\n"},
        {"a line break and a character in no row", U"a\n\u00E9", 0,
         "U+00E9 at 3 shows as 26\n1 line breaks, the first at 1\n"},
        {"one character too many", full + U"y", 0, "left out from 8192\n"},
        {"blanks and line breaks past the image", full + U"  \n \n", 0, ""},
        {"what is past the image is not warned of", full + U"\u00E9\n", 0, "left out from 8192\n"},
        {"past blanks that fill the image", std::u32string(100000, U' ') + U"x", 0, "left out from 100000\n"},
        {"a line break near the end", std::u32string(8000, U'x') + U"\n" + std::u32string(500, U'x'), 0,
         "1 line breaks, the first at 8000\nleft out from 8192\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TRichEdit pane;
        pane.SetText(row.text);
        const TextWarnings warnings = WarnText(pane, row.charCode);
        EXPECT_EQ(LinesOf(warnings), row.lines);
        // Any() must agree with the lines: true as soon as there is one warning to tell.
        EXPECT_EQ(warnings.Any(), !row.lines.empty());
    }
}

}  // namespace
}  // namespace tavrik
