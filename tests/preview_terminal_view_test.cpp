#include "preview/terminal_view.h"

#include <gtest/gtest.h>

namespace tavrik {
namespace {

TEST(TerminalPanel, DrawsTwoDotRowsALineInsideAFrameUnderItsTitle) {
    DotPicture picture;
    picture.Set(0, 0, true);                           // top only
    picture.Set(1, 1, true);                           // bottom only
    picture.Set(2, 0, true), picture.Set(2, 1, true);  // both
    picture.Set(83, 47, true);                         // the last dot, bottom right
    const std::vector<std::string> lines = TerminalPanel(picture, "image 1");
    ASSERT_EQ(lines.size(), 27u);
    EXPECT_EQ(lines[0], "image 1" + std::string(79, ' '));
    std::string rule;
    for (int i = 0; i < 84; ++i) rule += "\u2500";
    EXPECT_EQ(lines[1], "\u250C" + rule + "\u2510");
    EXPECT_EQ(lines[2], "\u2502\u2580\u2584\u2588" + std::string(81, ' ') + "\u2502");
    EXPECT_EQ(lines[3], "\u2502" + std::string(84, ' ') + "\u2502");
    EXPECT_EQ(lines[25], "\u2502" + std::string(83, ' ') + "\u2584\u2502");
    EXPECT_EQ(lines[26], "\u2514" + rule + "\u2518");
    EXPECT_EQ(TerminalPanel(picture, std::string(100, 't'))[0], std::string(86, 't'));
}

TEST(SideBySide, PutsPanelsTwoColumnsApartAndTrimsTheLineEnds) {
    const std::vector<std::string> a{"a" + std::string(85, ' '), "x"}, b{"b" + std::string(85, ' ')};
    EXPECT_EQ(SideBySide({a, b}), (std::vector<std::string>{"a" + std::string(87, ' ') + "b", "x"}));
}

}  // namespace
}  // namespace tavrik
