#pragma once

#include <optional>
#include <string_view>

namespace tavrik {

// The columns a terminal drawing may take: `columns` (the COLUMNS variable)
// when it is a positive number, else the terminal's own width when known,
// else 80.
int WidthOf(std::optional<std::string_view> columns, std::optional<int> terminal);

// WidthOf the environment's COLUMNS and the terminal on standard output.
int TerminalWidth();

}  // namespace tavrik
