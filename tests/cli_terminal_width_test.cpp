#include "cli/terminal_width.h"

#include <gtest/gtest.h>

namespace tavrik {
namespace {

TEST(WidthOf, ColumnsWhenAPositiveNumberThenTheTerminalThen80) {
    const struct {
        const char* Name;
        std::optional<std::string_view> Columns;
        std::optional<int> Terminal;
        int Width;
    } rows[] = {
        {"COLUMNS=80", "80", std::nullopt, 80},
        {"COLUMNS=100 over the terminal", "100", 132, 100},
        {"COLUMNS=174", "174", std::nullopt, 174},
        {"unset, no terminal", std::nullopt, std::nullopt, 80},
        {"unset, a terminal", std::nullopt, 132, 132},
        {"zero", "0", 132, 132},
        {"negative", "-5", std::nullopt, 80},
        {"empty", "", std::nullopt, 80},
        {"not a number", "wide", 40, 40},
        {"a number and more", "80x", std::nullopt, 80},
        {"too large for an int", "99999999999", std::nullopt, 80},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        EXPECT_EQ(WidthOf(row.Columns, row.Terminal), row.Width);
    }
}

}  // namespace
}  // namespace tavrik
