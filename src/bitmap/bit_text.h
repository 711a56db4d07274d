#pragma once

#include <cstddef>
#include <string>

#include "display/geometry.h"
#include "toolkit/bmp_layout.h"
#include "toolkit/richedit.h"

namespace tavrik {

inline constexpr int kBitTextLineLength = 2 * kDisplayColumns;  // each pixel's character followed by a space
inline constexpr int kBitTextRowBytes = static_cast<int>(bmp::RowBytes(kDisplayColumns, 1));  // 12
// The pixel rows are the last 576 bytes of the file's first 1000, whatever its header says.
inline constexpr int kBitTextReadSize = 1000;
inline constexpr std::size_t kBitTextRowsSize = std::size_t{kDisplayRows} * kBitTextRowBytes;

// Reads the bitmap file's first 1000 bytes and adds its 48-line bit text to the
// pane. The rows are taken from the end of what was read, without parsing the
// header: row r is the 12 bytes that begin 12 * r bytes before the end.
void AddBitText(const std::string& fileName, TRichEdit& pane);

}  // namespace tavrik
