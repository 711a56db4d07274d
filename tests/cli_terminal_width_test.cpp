/*
 * Runs one table of COLUMNS values and terminal widths through WidthOf and KnownWidthOf, so that
 * the two functions are held to the same choice for each pair.
 */
#include "cli/terminal_width.h"

#include <gtest/gtest.h>

namespace tavrik {
namespace {

// Known is false where the width is only the fallback of 80.
TEST(WidthOf, ColumnsWhenAPositiveNumberThenTheTerminalThen80) {
    // COLUMNS counts only if the whole text is a positive number that fits an int: "80x" and
    // "99999999999" are treated as if it were unset.
    const struct {
        const char* Name;
        std::optional<std::string_view> Columns;
        std::optional<int> Terminal;
        int Width;
        bool Known;
    } rows[] = {
        {"COLUMNS=80", "80", std::nullopt, 80, true},
        {"COLUMNS=100 over the terminal", "100", 132, 100, true},
        {"COLUMNS=174", "174", std::nullopt, 174, true},
        {"unset, no terminal", std::nullopt, std::nullopt, 80, false},
        {"unset, a terminal", std::nullopt, 132, 132, true},
        {"zero", "0", 132, 132, true},
        {"negative", "-5", std::nullopt, 80, false},
        {"empty", "", std::nullopt, 80, false},
        {"not a number", "wide", 40, 40, true},
        {"a number and more", "80x", std::nullopt, 80, false},
        {"too large for an int", "99999999999", std::nullopt, 80, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        EXPECT_EQ(WidthOf(row.Columns, row.Terminal), row.Width);
        // The first row shows why Known is stored: there 80 was asked for, so it is returned,
        // while the same 80 as a fallback gives nullopt.
        EXPECT_EQ(KnownWidthOf(row.Columns, row.Terminal), row.Known ? std::optional<int>(row.Width) : std::nullopt);
    }
}

}  // namespace
}  // namespace tavrik
