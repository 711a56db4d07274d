#pragma once

#include <span>
#include <string>
#include <string_view>

namespace tavrik {

// What a wrong name is told of the known ones it may be a slip for: "; did you
// mean --format?", or nothing when none is close. Close is the nearest names at
// two edits at most (a swap of neighbours is one), and fewer than half the
// letters of the name, so that "-x" is no slip for "-o"; else the one name the
// wrong one begins.
std::string DidYouMean(std::string_view given, std::span<const std::string_view> known);

}  // namespace tavrik
