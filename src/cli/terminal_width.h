#pragma once

#include <optional>
#include <string_view>

namespace tavrik {

// The columns a terminal drawing may take: `columns` (the COLUMNS variable)
// when it is a positive number, else the terminal's own width when known,
// else 80.
int WidthOf(std::optional<std::string_view> columns, std::optional<int> terminal);

// As WidthOf, but nothing when neither gives a width: output that goes to a
// program rather than a reader.
std::optional<int> KnownWidthOf(std::optional<std::string_view> columns, std::optional<int> terminal);

// WidthOf and KnownWidthOf the environment's COLUMNS and the terminal on
// standard output.
int TerminalWidth();
std::optional<int> KnownTerminalWidth();

}  // namespace tavrik
