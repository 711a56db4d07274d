#pragma once

#include <string>
#include <string_view>

namespace tavrik {

// Text from outside, such as a file name, made safe to print on one line of a
// terminal: a backslash becomes "\\", a tab, line feed and carriage return
// "\t", "\n" and "\r", any other control character of ASCII "\xNN", a C1
// control character or a line or paragraph separator "\uNNNN", and a byte that
// is not part of valid UTF-8 "\xNN". Everything else, non-ASCII letters
// included, stays as it is.
std::string OneLine(std::string_view text);

}  // namespace tavrik
