#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace tavrik::test {

// An 84 x 48 picture as bits, top row first: true where the pixel's bit is 1.
using PixelBits = std::array<std::array<bool, 84>, 48>;

PixelBits AllPixels(bool bit);
// A repeatable pattern that lights every bank, column and bit row differently.
PixelBits PatternPixels(unsigned seed);

// The usual 638-byte one-bit bitmap file: 62-byte header, rows bottom-up.
std::string MonoBitmapFile(const PixelBits& pixels);

// The display image the device expects, worked out from the picture directly:
// byte (bank, column) holds the column's eight pixels of the bank, top pixel in bit 0.
std::vector<std::uint8_t> DisplayImage(const PixelBits& pixels);

// 48 lines of bit text with the given character at every pixel place.
std::vector<std::string> UniformBitText(char pixel);

}  // namespace tavrik::test
