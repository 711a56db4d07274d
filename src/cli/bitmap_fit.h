#pragma once

#include <string>

namespace tavrik {

// What keeps the listing of a bitmap file from showing its picture, in the
// user's words ("84 x 42 pixels, the display has 84 x 48"); empty when the
// listing will show it. The bit text takes the last 576 bytes of the file's
// first 1000 as 48 rows of 84 one-bit pixels, bottom row first, whatever the
// header says, so any other size, depth, compression, row order or place of
// the rows garbles the picture. A file that is no bitmap raises the picture
// reader's error.
std::string WhyListingMisreads(const std::string& path);

}  // namespace tavrik
