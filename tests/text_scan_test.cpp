#include "text/text_scan.h"

#include <gtest/gtest.h>

namespace tavrik {
namespace {

TEST(PlaceOf, CountsLinesAndColumnsFromOneInThePanesCharacters) {
    const std::u32string text = U"Ab\u010C\r\nx\r\n\r\n\U0001F600z";
    struct Row {
        std::size_t position;
        int line, column;
    };
    const Row rows[] = {{0, 1, 1}, {2, 1, 3}, {3, 1, 4},  {4, 1, 5},  {5, 2, 1},
                        {6, 2, 2}, {8, 3, 1}, {10, 4, 1}, {11, 4, 2}, {12, 4, 3}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.position);
        const TextPlace place = PlaceOf(text, row.position);
        EXPECT_EQ(place.Line, row.line);
        EXPECT_EQ(place.Column, row.column);
    }
}

// Each code knows the position that yielded it: a run's dropped blanks have
// none, and past the end of the text there is none to name.
TEST(ScanText, NamesThePositionOfEachCode) {
    TRichEdit pane;
    pane.SetText(U"A" + std::u32string(30, U' ') + U"B");
    const TextScan scan = ScanText(pane, 0);
    EXPECT_EQ(std::vector<int>(scan.Codes.begin(), scan.Codes.begin() + 5), (std::vector<int>{0, 255, 255, 1, 255}));
    EXPECT_EQ(std::vector<int>(scan.Sources.begin(), scan.Sources.begin() + 5), (std::vector<int>{0, 1, 30, 31, -1}));
    EXPECT_EQ(scan.End, 32 + kTextImageBytes - 4);
    EXPECT_EQ(pane.Text().size(), 32u);  // only the selection moves

    pane.SetText(std::u32string(kTextImageBytes + 5, U'x'));
    EXPECT_EQ(ScanText(pane, 0).End, kTextImageBytes);
    pane.SetText(U"@");
    EXPECT_EQ(ScanText(pane, 7).Codes[0], 7);  // the code before the text
}

}  // namespace
}  // namespace tavrik
