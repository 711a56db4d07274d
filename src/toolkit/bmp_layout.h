#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// Where a .bmp file keeps what: the decoder reads it and the encoder writes it.
// All numbers are little-endian.
namespace tavrik::bmp {

// The file header: "BM", the file's size, four reserved bytes, and where the
// pixel data begins.
inline constexpr std::size_t kFileHeaderSize = 14;
inline constexpr std::string_view kSignature = "BM";
inline constexpr std::size_t kFileSizeAt = 2;
inline constexpr std::size_t kPixelOffsetAt = 10;

// The info header follows; it begins with its own size, which says its kind.
// The core header has 16-bit fields of its own; every later kind begins with
// the 40-byte header's fields, a 52-byte one adds the colour masks, and from
// 56 bytes on the alpha mask. Offsets below are from the info header's start.
inline constexpr std::size_t kCoreHeaderSize = 12;
inline constexpr std::size_t kInfoHeaderSize = 40;
inline constexpr std::size_t kMasksHeaderSize = 52;
inline constexpr std::size_t kAlphaHeaderSize = 56;
inline constexpr std::size_t kV4HeaderSize = 108;
inline constexpr std::size_t kV5HeaderSize = 124;

inline constexpr std::size_t kHeaderSizeAt = 0;

inline constexpr std::size_t kCoreWidthAt = 4;  // 16 bits
inline constexpr std::size_t kCoreHeightAt = 6;
inline constexpr std::size_t kCorePlanesAt = 8;
inline constexpr std::size_t kCoreBitCountAt = 10;

inline constexpr std::size_t kWidthAt = 4;   // 32 bits, signed
inline constexpr std::size_t kHeightAt = 8;  // negative: top row first
inline constexpr std::size_t kPlanesAt = 12;
inline constexpr std::size_t kBitCountAt = 14;
inline constexpr std::size_t kCompressionAt = 16;
inline constexpr std::size_t kImageSizeAt = 20;  // then the resolution across and down
inline constexpr std::size_t kColorsUsedAt = 32;
inline constexpr std::size_t kColorsImportantAt = 36;
// The masks, red, green, blue and alpha, 4 bytes each: at this offset within a
// larger header, or just after a 40-byte one (three masks, no alpha).
inline constexpr std::size_t kMasksAt = kInfoHeaderSize;
inline constexpr std::size_t kMaskBytes = 4;

// A palette entry is blue, green, red and a reserved byte; the core header's
// lack the reserved byte.
inline constexpr std::size_t kPaletteEntrySize = 4;
inline constexpr std::size_t kCorePaletteEntrySize = 3;

// Compression kinds.
inline constexpr std::uint32_t kRgb = 0;
inline constexpr std::uint32_t kRle8 = 1;
inline constexpr std::uint32_t kRle4 = 2;
inline constexpr std::uint32_t kBitfields = 3;

// Every row of pixel data is padded to a multiple of 4 bytes.
constexpr std::uint64_t RowBytes(std::uint64_t width, std::uint64_t bitsPerPixel) {
    return (width * bitsPerPixel + 31) / 32 * 4;
}

}  // namespace tavrik::bmp
