#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tavrik {

// A decoded picture for display: Width x Height pixels, top row first, each 0xAARRGGBB.
struct Bitmap {
    int Width = 0;
    int Height = 0;
    std::vector<std::uint32_t> Pixels;
    int BitCount = 0;  // bits per pixel as stored
    // How the file stores its pixels, for telling whether other readers of its
    // bytes will find them: RLE-compressed, top row first, and where the pixel
    // data begins in the file.
    bool Compressed = false;
    bool TopDown = false;
    std::size_t PixelOffset = 0;
    // Each pixel's bit of a one-bit picture, as Pixels: its colour alone does not
    // tell which bit it has when both palette entries hold the same colour.
    std::vector<std::uint8_t> Bits;
    bool Empty() const { return Width == 0 || Height == 0; }
};

// The largest picture decoded, kMaxBmpWidthShown x kMaxBmpHeightShown pixels or
// as many in another shape: a 60-byte RLE file can claim any size, and at 4
// bytes a pixel this bounds what a tiny file may cost. Fuzzing builds take 1 Mi,
// so that runs stay fast while the same checks are made.
inline constexpr std::int64_t kMaxBmpWidthShown = 4096;
inline constexpr std::int64_t kMaxBmpHeightShown = 3072;
#ifdef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
inline constexpr std::int64_t kMaxBmpPixels = std::int64_t{1} * 1024 * 1024;
#else
inline constexpr std::int64_t kMaxBmpPixels = kMaxBmpWidthShown * kMaxBmpHeightShown;
static_assert(kMaxBmpPixels == std::int64_t{12} * 1024 * 1024);
#endif
// No row of pixel data takes more than 4 bytes a pixel, padding included, so a
// larger file is no picture of at most kMaxBmpPixels; the slack is for headers,
// palette and a gap before the pixels. Bounds what a file is read into memory for.
inline constexpr std::size_t kMaxBmpFileBytes = 4 * static_cast<std::size_t>(kMaxBmpPixels) + std::size_t{64} * 1024;

// Decodes a whole .bmp file held in memory. Empty input yields an empty picture.
// Throws EInvalidGraphic or EReadError (see below).
//
// EReadError: the file ends inside the file header, the info header, the masks,
// the palette or the pixel data (for RLE: before the end-of-bitmap marker).
// EInvalidGraphic: anything else that makes the file unusable as a picture.
//
// Rules for the cases files disagree on:
// - bfOffBits == 0 means the pixel data follows the palette (or masks) directly.
// - planes must be 1.
// - pixels an RLE stream never writes are opaque black (0xFF000000).
// - pictures of more than kMaxBmpPixels pixels, and files of more than
//   kMaxBmpFileBytes, are refused whatever their format.
// - alpha is read only from a bitfield alpha mask; everything else is opaque.
Bitmap DecodeBmp(std::span<const std::uint8_t> file);

// The width and height (its absolute value) that a .bmp file's headers claim,
// from its first bytes alone; nothing when they are no bitmap's or cut short.
// Says why a picture is too large where DecodeBmp only refuses it.
struct BmpSize {
    std::int64_t Width = 0;
    std::int64_t Height = 0;
};
std::optional<BmpSize> ClaimedBmpSize(std::span<const std::uint8_t> head);

// Reads and decodes a .bmp file: the errors of ReadWholeFile and DecodeBmp.
Bitmap ReadBmpFile(const std::string& path);

// The bitmap's pixels as red, green, blue and alpha bytes, top row first, as
// imaging libraries and a browser's canvas take them.
std::vector<std::uint8_t> RgbaBytes(const Bitmap& bitmap);

// The usual uncompressed one-bit .bmp file: the 14-byte file header, the 40-byte
// info header, the two palette entries (0x00RRGGBB) and the rows, bottom row
// first, each padded to 4 bytes, the leftmost pixel in a byte's top bit.
// `bits` holds each pixel's bit, top row first.
std::string EncodeOneBitBmp(int width, int height, const std::vector<bool>& bits, std::uint32_t colour0,
                            std::uint32_t colour1);

}  // namespace tavrik
