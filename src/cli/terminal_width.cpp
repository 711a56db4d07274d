/*
 * Decides how many columns output may take, preferring COLUMNS to the size the terminal reports.
 * The functions with parameters hold that rule, and those without feed them the environment and
 * standard output.
 */
#include "cli/terminal_width.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <charconv>
#include <cstdlib>

namespace tavrik {
namespace {

constexpr int kUnknownWidth = 80;

std::optional<int> PositiveNumber(std::string_view text) {
    int value = 0;
    // The conversion stops at the first character that is no digit, so "80x" fails the test of the
    // end; "0" and "-5" fail the last one.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size() || value <= 0) return std::nullopt;
    return value;
}

std::optional<int> TerminalColumns() {
    winsize size{};
    if (isatty(STDOUT_FILENO) == 0 || ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_col == 0)
        return std::nullopt;
    return size.ws_col;
}

}  // namespace

std::optional<int> KnownWidthOf(std::optional<std::string_view> columns, std::optional<int> terminal) {
    // A COLUMNS that is no positive number falls through to the terminal's width.
    if (columns)
        if (const std::optional<int> width = PositiveNumber(*columns)) return width;
    return terminal;
}

int WidthOf(std::optional<std::string_view> columns, std::optional<int> terminal) {
    return KnownWidthOf(columns, terminal).value_or(kUnknownWidth);
}

std::optional<int> KnownTerminalWidth() {
    const char* columns = std::getenv("COLUMNS");
    return KnownWidthOf(columns ? std::optional<std::string_view>(columns) : std::nullopt, TerminalColumns());
}

int TerminalWidth() { return KnownTerminalWidth().value_or(kUnknownWidth); }

}  // namespace tavrik
