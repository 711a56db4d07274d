/*
 * Builds a 1-bit BMP file in memory: the headers and two-colour palette are zero-filled and
 * patched at fixed offsets, then the pixel rows are appended. Sizes are worked out first, because
 * the headers state them ahead of the rows. The caller's bits run top row first without padding;
 * the file takes the bottom row first, each row padded.
 */
#include "toolkit/bmp.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "toolkit/bmp_layout.h"

namespace tavrik {
namespace {

using namespace bmp;

// Low byte first on any host. It overwrites in place and never grows the string, so at + bytes
// must lie within it.
void Put(std::string& file, std::size_t at, std::uint32_t value, std::size_t bytes) {
    for (std::size_t i = 0; i < bytes; ++i) file[at + i] = static_cast<char>(value >> (8 * i) & 0xFF);
}
void Put16(std::string& file, std::size_t at, std::uint32_t value) { Put(file, at, value, 2); }
void Put32(std::string& file, std::size_t at, std::uint32_t value) { Put(file, at, value, 4); }

}  // namespace

std::string EncodeOneBitBmp(int width, int height, const std::vector<bool>& bits, std::uint32_t colour0,
                            std::uint32_t colour1) {
    constexpr std::size_t kInfoAt = kFileHeaderSize;
    constexpr std::size_t kPaletteAt = kInfoAt + kInfoHeaderSize;
    constexpr std::size_t kPixelsAt = kPaletteAt + 2 * kPaletteEntrySize;
    const auto rowBytes = static_cast<std::size_t>(RowBytes(static_cast<std::uint64_t>(width), 1));
    const std::size_t pixelBytes = rowBytes * static_cast<std::size_t>(height);

    // Zero where nothing is put: the reserved bytes and the resolution, which is not given.
    std::string file(kPixelsAt, '\0');
    file.replace(0, kSignature.size(), kSignature);
    Put32(file, kFileSizeAt, static_cast<std::uint32_t>(kPixelsAt + pixelBytes));
    Put32(file, kPixelOffsetAt, kPixelsAt);
    Put32(file, kInfoAt + kHeaderSizeAt, kInfoHeaderSize);
    Put32(file, kInfoAt + kWidthAt, static_cast<std::uint32_t>(width));
    Put32(file, kInfoAt + kHeightAt, static_cast<std::uint32_t>(height));  // positive: bottom row first
    Put16(file, kInfoAt + kPlanesAt, 1);
    Put16(file, kInfoAt + kBitCountAt, 1);
    Put32(file, kInfoAt + kCompressionAt, kRgb);
    Put32(file, kInfoAt + kImageSizeAt, static_cast<std::uint32_t>(pixelBytes));
    Put32(file, kInfoAt + kColorsUsedAt, 2);
    Put32(file, kInfoAt + kColorsImportantAt, 2);
    // Stored low byte first, so a colour is 0x00RRGGBB: 0x00FF0000 becomes 00 00 FF 00, which is
    // red.
    Put32(file, kPaletteAt, colour0);
    Put32(file, kPaletteAt + kPaletteEntrySize, colour1);
    file.reserve(kPixelsAt + pixelBytes);
    for (int y = height - 1; y >= 0; --y) {
        std::vector<std::uint8_t> row(rowBytes, 0);
        // The leftmost pixel is the high bit: x = 10 sets 0x20 in byte 1. at() throws if bits is
        // too short.
        for (int x = 0; x < width; ++x)
            if (bits.at(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)))
                row[static_cast<std::size_t>(x) / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
        file.append(row.begin(), row.end());
    }
    return file;
}

}  // namespace tavrik
