#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "display/geometry.h"
#include "hex/reader.h"

namespace tavrik {

inline constexpr std::size_t kCodesPerLine = 64;

// What a text image shows, as terminal lines: a heading with the batch and the
// image's addresses, then the characters the codes stand for (see
// CharacterOfCode), 64 to a line led by its first code's address, up to the
// last line that holds more than
// blanks, and a line for the blanks after it. A code that no character yields
// shows as a box.
std::string TextImageLines(const HexSegment& image, int batch);

// Where a listing's text image (see IsTextImage) and the codes a text gives part.
struct CodeComparison {
    int Differing = 0;      // of 8192 codes
    std::size_t First = 0;  // the first that differs, when any does
};
CodeComparison CompareCodes(const HexSegment& image, std::span<const std::uint8_t, kTextImageBytes> given);

}  // namespace tavrik
