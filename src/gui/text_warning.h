#pragma once

#include <string>

#include "text/text_warnings.h"

namespace tavrik {

// How many of a text's characters the display lacks the box after Open names;
// it counts the rest.
inline constexpr std::size_t kUnshownNamed = 5;

// The words of the box after Open for a text some of whose characters are in
// no row of the display's table: the first few, each with its line and column
// in `text` as tavrik-cli text gives them (LINE:COLUMN), how many there are in
// all, and the converter's mend.
std::string UnshownCharactersWords(const std::string& path, const TextWarnings& warnings, std::u32string_view text);

}  // namespace tavrik
