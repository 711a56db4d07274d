#pragma once

#include <cstddef>
#include <string>

#include "display/geometry.h"
#include "text/text_scan.h"

namespace tavrik {

// SAVE reads at most 29 positions a code (a blank run drops its 2nd to 29th);
// a head of 32 a code holds all it and its warnings read, with room to spare.
inline constexpr std::size_t kTextHeadPositions = static_cast<std::size_t>(kTextImageBytes) * 32;

// The start of a text file decoded as Open decodes the whole file, for a pane
// that SAVE reads without holding all of it.
struct TextHead {
    std::u32string Text;  // at least kTextHeadPositions positions, or the whole text
    bool Whole = true;
    // Past Text: the first position that is neither a blank nor a line break, or
    // -1 when there is none, and its place in the whole text.
    int LeftOut = -1;
    TextPlace LeftOutPlace;
};

// Reads the file twice in pieces: once to decide its encoding, which takes the
// whole file, and once to decode it. The errors of TRichEdit::LoadFromFile.
TextHead LoadTextHead(const std::string& fileName);

}  // namespace tavrik
