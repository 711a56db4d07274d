/*
 * Checks that OneLine makes any text, such as a file name, printable on a single terminal line.
 * Control characters and bytes that are not UTF-8 become visible escapes, and readable letters of
 * any script pass unchanged.
 */
#include "command/terminal_text.h"

#include <gtest/gtest.h>

namespace tavrik {
namespace {

TEST(OneLine, EscapesWhatCouldDriveATerminalOrBreakTheLineAndNothingElse) {
    struct Row {
        const char* what;
        std::string text;
        std::string shown;
    };
    const Row rows[] = {
        {"a plain name", "temp.hex", "temp.hex"},
        {"letters of other scripts", "Ve\u013Ekos\u0165 \u5B57.bmp", "Ve\u013Ekos\u0165 \u5B57.bmp"},
        {"a forged report line", "a.bmp\nimage 1: every dot matches a.bmp", "a.bmp\\nimage 1: every dot matches a.bmp"},
        {"carriage return and tab", "a\rb\tc", "a\\rb\\tc"},
        {"a terminal's title sequence", "\x1b]0;owned\x07.bmp", "\\x1B]0;owned\\x07.bmp"},
        {"the clear-screen sequence", "\x1b[2J", "\\x1B[2J"},
        {"NUL and DEL", std::string("a\0b\x7F", 4), "a\\x00b\\x7F"},
        {"a backslash, so that escapes cannot be faked", "a\\nb", "a\\\\nb"},
        {"a C1 control character (CSI)", "a\u009B2J", "a\\u009B2J"},
        {"line and paragraph separators", "a\u2028b\u2029", "a\\u2028b\\u2029"},
        {"a raw CSI byte, not UTF-8",
         "a\x9B"
         "2J",
         "a\\x9B2J"},
        {"Windows-1250 bytes", "\xBEivot.txt", "\\xBEivot.txt"},
        {"a cut-off sequence", "ab\xC5", "ab\\xC5"},
        {"an overlong slash", "\xC0\xAF", "\\xC0\\xAF"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(OneLine(row.text), row.shown);
    }
}

// A name in a command to copy must reach the program as it is, and no shell
// may read it as anything but one word.

}  // namespace
}  // namespace tavrik
