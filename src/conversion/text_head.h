#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "display/geometry.h"
#include "text/display_codes.h"
#include "text/text_scan.h"

namespace tavrik {

// SAVE reads at most kLastDroppedBlank positions a code (the blanks a run
// drops, then the one that yields it); a head of 32 a code holds all it and
// its warnings read, with room to spare.
inline constexpr std::size_t kTextHeadPositionsACode = 32;
static_assert(kTextHeadPositionsACode > kLastDroppedBlank);
inline constexpr std::size_t kTextHeadPositions = static_cast<std::size_t>(kTextImageBytes) * kTextHeadPositionsACode;

// The pieces a long text is read in; a text of up to one piece is read at once.
inline constexpr std::size_t kTextPieceBytes = std::size_t{64} << 10;

// The start of a text file decoded as Open decodes the whole file, for a pane
// that SAVE reads without holding all of it.
struct TextHead {
    std::u32string Text;  // at least kTextHeadPositions positions shown, or the whole text
    bool Whole = true;
    // Past Text: the first position that is neither a blank nor a line break, or
    // -1 when there is none, counted in the positions shown, and its place in the
    // file's text.
    int LeftOut = -1;
    TextPlace LeftOutPlace;
};

// Reads the file twice in pieces: once to decide its encoding, which takes the
// whole file, and once to decode it; a file of up to a piece is read once. The
// errors of TRichEdit::LoadFromFile.
// `shown`, if given, tells the characters that the pane will hold of the text;
// the others take no position.
TextHead LoadTextHead(const std::string& fileName, const std::function<bool(char32_t)>& shown = nullptr);

}  // namespace tavrik
