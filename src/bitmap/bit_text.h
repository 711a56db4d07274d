#pragma once

#include <string>

#include "toolkit/richedit.h"

namespace tavrik {

inline constexpr int kBitTextLines = 48;
inline constexpr int kBitTextLineLength = 168;  // 84 pixel characters, each followed by a space
inline constexpr int kBitTextRowBytes = 12;     // 84 bits padded to a multiple of 4 bytes
inline constexpr int kBitTextReadSize = 1000;

// Reads the bitmap file's first 1000 bytes and adds its 48-line bit text to the
// pane. The rows are taken from the end of what was read, without parsing the
// header: row r is the 12 bytes that begin 12 * r bytes before the end.
void AddBitText(const std::string& fileName, TRichEdit& pane);

}  // namespace tavrik
