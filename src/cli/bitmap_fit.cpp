#include "cli/bitmap_fit.h"

#include <algorithm>
#include <filesystem>
#include <vector>

#include "bitmap/bit_text.h"
#include "display/geometry.h"
#include "toolkit/bmp.h"

namespace tavrik {

std::string WhyListingMisreads(const std::string& path) {
    const Bitmap bitmap = ReadBmpFile(path);
    if (bitmap.Empty()) return {};  // an empty file: the bit text step says it is too short
    std::vector<std::string> problems;
    if (bitmap.Width != kDisplayColumns || bitmap.Height != kDisplayRows)
        problems.push_back(std::to_string(bitmap.Width) + " x " + std::to_string(bitmap.Height) +
                           " pixels, the display has " + std::to_string(kDisplayColumns) + " x " +
                           std::to_string(kDisplayRows));
    if (bitmap.BitCount != 1)
        problems.push_back(std::to_string(bitmap.BitCount) + " bits per pixel, the display takes one");
    if (bitmap.Compressed) problems.push_back("its pixels are compressed");
    if (bitmap.TopDown) problems.push_back("its rows are stored top row first");
    if (problems.empty()) {
        constexpr std::size_t kRows = std::size_t{kDisplayRows} * kBitTextRowBytes;
        const auto read = std::min<std::uintmax_t>(std::filesystem::file_size(path), kBitTextReadSize);
        if (bitmap.PixelOffset + kRows != read)
            problems.push_back("its pixel rows begin at byte " + std::to_string(bitmap.PixelOffset) +
                               ", the listing takes them from byte " + std::to_string(read - kRows));
    }
    std::string why;
    for (const std::string& problem : problems) why += (why.empty() ? "" : "; ") + problem;
    return why;
}

}  // namespace tavrik
