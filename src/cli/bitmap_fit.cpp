/*
 * Compares what a bitmap's header says with the fixed layout that AddBitText assumes, and joins
 * each difference found into one message separated by semicolons.
 */
#include "cli/bitmap_fit.h"

#include <algorithm>
#include <filesystem>

#include "bitmap/bit_text.h"
#include "display/geometry.h"
#include "toolkit/bmp.h"

namespace tavrik {

std::string WhyListingMisreads(const std::string& path) {
    const Bitmap bitmap = ReadBmpFile(path);
    if (bitmap.Empty()) return {};  // an empty file: the bit text step says it is too short
    std::string why;
    const auto add = [&why](const std::string& problem) { why += (why.empty() ? "" : "; ") + problem; };
    if (bitmap.Width != kDisplayColumns || bitmap.Height != kDisplayRows)
        add(std::to_string(bitmap.Width) + " x " + std::to_string(bitmap.Height) + " pixels, the display has " +
            std::to_string(kDisplayColumns) + " x " + std::to_string(kDisplayRows));
    if (bitmap.BitCount != 1) add(std::to_string(bitmap.BitCount) + " bits per pixel, the display takes one");
    if (bitmap.Compressed) add("its pixels are compressed");
    if (bitmap.TopDown) add("its rows are stored top row first");
    // The place of the rows is compared only once size, depth, compression and order agree, since
    // kRows is the length of the pixel data for that layout alone.
    if (why.empty()) {
        constexpr std::size_t kRows = std::size_t{kDisplayRows} * kBitTextRowBytes;
        const auto read = std::min<std::uintmax_t>(std::filesystem::file_size(path), kBitTextReadSize);
        // With pixels at byte 62, a file of 638 bytes passes, as 62 + 576 = 638. Two more bytes at
        // its end make read 640, and the listing would take its rows from byte 64.
        if (bitmap.PixelOffset + kRows != read)
            add("its pixel rows begin at byte " + std::to_string(bitmap.PixelOffset) +
                ", the listing takes them from byte " + std::to_string(read - kRows));
    }
    return why;
}

}  // namespace tavrik
