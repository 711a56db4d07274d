/*
 * Packs the display's dots into a one-bit BMP, passing white before black so that set dots come
 * out dark.
 */
#include "picture/prepared_bitmap.h"

#include <vector>

#include "toolkit/bmp.h"

namespace tavrik {

std::string PreparedBitmapFile(const DotBits& dots) {
    constexpr std::uint32_t kWhite = 0xFFFFFF;
    constexpr std::uint32_t kBlack = 0x000000;
    return EncodeOneBitBmp(kDisplayColumns, kDisplayRows, std::vector<bool>(dots.begin(), dots.end()), kWhite, kBlack);
}

}  // namespace tavrik
