#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tavrik {

// The text with letters' accents and other marks taken off ("Čaká" becomes
// "Caka"), by Unicode's canonical decomposition with the marks stripped; a
// combining mark of its own goes, and a character that does not come down to
// one other character stays as it is. Line breaks are untouched. The same
// on every build: the tables are utf8proc's, written out when it changes.
std::u32string FoldMarks(std::u32string_view text);

// Whether FoldMarks keeps a character, as itself or another.
bool KeptByFolding(char32_t c);

// The position in `original` of the character at `folded` in FoldMarks(original);
// the end of the text for a position past it.
std::size_t OriginOf(std::u32string_view original, std::size_t folded);

}  // namespace tavrik
