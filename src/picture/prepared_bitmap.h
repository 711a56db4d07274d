#pragma once

#include <string>

#include "picture/halftone.h"

namespace tavrik {

// The 84 x 48 one-bit bitmap whose listing shows `dots`: 638 bytes, bottom row
// first, the pixel rows last, where the bit text takes them. Palette entry 0
// is white and entry 1 black, so that a picture viewer, and the window, show
// the set bits dark, as the display does.
std::string PreparedBitmapFile(const DotBits& dots);

}  // namespace tavrik
