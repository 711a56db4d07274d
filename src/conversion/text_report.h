#pragma once

#include <functional>
#include <string>

#include "text/text_scan.h"
#include "text/text_warnings.h"

namespace tavrik {

inline constexpr std::size_t kMaxCharactersListed = 20;

// How a code is named to the user: "code 0x1A ("a")", "code 0xFF (a blank)".
std::string CodeText(int code);

// The warnings as compilers write them, a line each: "FILE:LINE:COLUMN:
// warning: ...", or "error:" when they stop the conversion. `placeOf` gives the
// place in the user's file of a position in the pane.
std::string TextWarningLines(const std::string& file, const TextWarnings& warnings,
                             const std::function<TextPlace(int)>& placeOf, bool asErrors);

}  // namespace tavrik
