#include "display/character_table.h"

#include <gtest/gtest.h>
#include <utility>

namespace tavrik {
namespace {

TEST(DisplayCodeOf, CoversLettersDigitsAndSignsCaseSensitively) {
    const std::pair<char32_t, int> rows[] = {
        {U'A', 0},  {U'Z', 25}, {U'a', 26}, {U'z', 51}, {U'0', 52},   {U'9', 61}, {U'!', 65}, {U'"', 64},
        {U'#', 76}, {U'$', 80}, {U'%', 78}, {U'&', 79}, {U'\'', 255}, {U'(', 67}, {U')', 68}, {U'*', 73},
        {U'+', 71}, {U',', 63}, {U'-', 72}, {U'.', 62}, {U'/', 74},   {U':', 69}, {U';', 70}, {U'<', 83},
        {U'=', 90}, {U'>', 82}, {U'?', 66}, {U'[', 88}, {U']', 89},   {U'^', 81}, {U'_', 84},
    };
    for (const auto& [c, code] : rows) EXPECT_EQ(DisplayCodeOf(c), code) << static_cast<char>(c);
    for (char32_t c : {U' ', U'@', U'\\', U'`', U'{', U'|', U'}', U'~', U'\t', U'\r', U'\n', U'\u00E9', U'\u0100'})
        EXPECT_FALSE(DisplayCodeOf(c)) << static_cast<unsigned>(c);
}

// Read back from the same table: every code a character yields names that
// character, 255 is a blank, and the codes no character yields name none.
TEST(CharacterOfCode, IsTheTableReadBackwards) {
    int named = 0;
    for (int code = 0; code < 256; ++code) {
        const std::optional<char32_t> c = CharacterOfCode(code);
        if (!c) continue;
        ++named;
        if (code == 255) {
            EXPECT_EQ(*c, U' ');
        } else {
            EXPECT_EQ(DisplayCodeOf(*c), code) << code;
        }
    }
    EXPECT_EQ(named, 87);  // 86 characters of their own codes, and the blank
    for (const int code : {62, 75, 77, 85, 86, 87, 91, 254}) EXPECT_EQ(CharacterOfCode(code).has_value(), code == 62);
}

}  // namespace
}  // namespace tavrik
