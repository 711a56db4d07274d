/*
 * Checks how a pane's text becomes a stream of display codes, one per call, with the scan's state
 * held in a Unit7. The tests read a fixed number of codes through Codes and compare them, then
 * look at TextPos to see how many positions were used up.
 */
#include "text/display_codes.h"

#include <gtest/gtest.h>

namespace tavrik {
namespace {

// Restarts the position and the blank run but leaves the rest of u alone, so the last code of one
// call carries into the next call with the same u.
std::vector<int> Codes(Unit7& u, const std::u32string& text, std::size_t count) {
    TRichEdit pane;
    pane.SetText(text);
    u.TextPos = 0;
    u.SpaceRun = 0;
    std::vector<int> codes;
    for (std::size_t i = 0; i < count; ++i) codes.push_back(NextDisplayCode(u, pane));
    return codes;
}

std::u32string Spaces(std::size_t n) { return std::u32string(n, U' '); }

TEST(NextDisplayCode, YieldsTheStreamOfATextAndBlanksPastItsEnd) {
    struct Row {
        const char* name;
        std::u32string text;
        std::vector<int> codes;
    };
    // Thirteen characters give thirteen codes; the last three 255s are read past the end.
    const std::vector<int> hello = {7, 30, 37, 37, 40, 63, 255, 22, 40, 43, 37, 29, 65, 255, 255, 255};
    const Row rows[] = {
        {"Hello, World!", U"Hello, World!", hello},
        {"apostrophe", U"it's", {34, 45, 255, 44, 255}},
        {"spaces around an apostrophe", U"A ' B", {0, 255, 255, 255, 1}},
        {"commercial at repeats", U"A@B", {0, 0, 1}},
        {"after a blank it repeats 255", U"A @B", {0, 255, 255, 1}},
        {"tab", U"A\tB", {0, 0, 1}},
        {"line break", U"AB\r\nC", {0, 1, 1, 1, 2}},
        {"accented letter is not its plain letter", U"Ae\u00E9", {0, 30, 30, 255}},
        {"empty text", U"", {255, 255, 255}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Unit7 u;
        EXPECT_EQ(Codes(u, row.text, row.codes.size()), row.codes);
    }
}

// In each 31 blanks the 1st, 30th and 31st yield a code and the 28 between are dropped: 29 blanks
// give 1 code, 31 give 3, and the 32nd starts the next group with a 4th.
TEST(NextDisplayCode, ShortensEveryRunOfBlanksToThreeCodesPer31) {
    const std::pair<std::size_t, int> rows[] = {{1, 1},  {29, 1}, {30, 2}, {31, 3}, {32, 4}, {60, 4},
                                                {61, 5}, {62, 6}, {63, 7}, {91, 7}, {92, 8}};
    for (const auto& [spaces, blanks] : rows) {
        SCOPED_TRACE(spaces);
        Unit7 u;
        std::vector<int> expected = {0};
        expected.insert(expected.end(), static_cast<std::size_t>(blanks), 255);
        expected.push_back(1);
        EXPECT_EQ(Codes(u, U"A" + Spaces(spaces) + U"B", expected.size()), expected);
        // Dropped blanks still count as positions read, hence all the spaces plus A and B.
        EXPECT_EQ(u.TextPos, static_cast<int>(spaces) + 2);
    }
}

TEST(NextDisplayCode, CountsEveryPositionAndCarriesTheLastCodeOver) {
    Unit7 u;
    EXPECT_EQ(Codes(u, U"", 40), std::vector<int>(40, 255));
    EXPECT_EQ(u.TextPos, 40) << "past the end every call reads one position";

    Unit7 fresh;
    EXPECT_EQ(Codes(fresh, U"@", 1), std::vector<int>{0}) << "nothing chosen yet: 0";
    EXPECT_EQ(Codes(fresh, U"@", 1), std::vector<int>{0});
    // The second code is read past the end of "Z" and is 255, which the next @ then repeats.
    Codes(fresh, U"Z", 2);
    EXPECT_EQ(Codes(fresh, U"@", 1), std::vector<int>{255}) << "the previous stream ended in a blank";
    EXPECT_EQ(Codes(u, U"Text ending with spaces" + Spaces(40), 60).back(), 255);
}

}  // namespace
}  // namespace tavrik
