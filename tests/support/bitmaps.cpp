/*
 * Builds the test pictures and their encodings as bitmap file, display image and bit text. The
 * encoders work straight from the pixels with fixed sizes, so tests can hold the program's own
 * conversions against them.
 */
#include "support/bitmaps.h"

#include <random>

namespace tavrik::test {

namespace {
// Writes the lowest byte first, so 638 in four bytes is 7E 02 00 00.
void PutLe(std::string& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}
}  // namespace

PixelBits AllPixels(bool bit) {
    PixelBits pixels{};
    for (auto& row : pixels) row.fill(bit);
    return pixels;
}

PixelBits PatternPixels(unsigned seed) {
    std::mt19937 random(seed);
    PixelBits pixels{};
    for (auto& row : pixels)
        for (auto& pixel : row) pixel = (random() & 1) != 0;
    return pixels;
}

std::string MonoBitmapFile(const PixelBits& pixels) {
    std::string file = "BM";
    // 84 bits need 11 bytes, padded to 12 since bitmap rows end on four-byte boundaries; 48 rows
    // make 576, and 62 more for headers and palette make 638.
    PutLe(file, 638, 4);
    PutLe(file, 0, 4);
    PutLe(file, 62, 4);
    PutLe(file, 40, 4);
    PutLe(file, 84, 4);
    PutLe(file, 48, 4);
    PutLe(file, 1, 2);
    PutLe(file, 1, 2);
    PutLe(file, 0, 4);
    PutLe(file, 576, 4);
    PutLe(file, 2835, 4);
    PutLe(file, 2835, 4);
    PutLe(file, 2, 4);
    PutLe(file, 2, 4);
    PutLe(file, 0x00000000, 4);  // entry 0 black
    PutLe(file, 0x00FFFFFF, 4);  // entry 1 white
    // The test comes before the decrement, so the body sees rows 47 down to 0 without the unsigned
    // index wrapping inside it.
    for (std::size_t row = 48; row-- > 0;) {
        std::array<std::uint8_t, 12> bytes{};
        for (std::size_t col = 0; col < 84; ++col)
            if (pixels[row][col]) bytes[col / 8] |= static_cast<std::uint8_t>(0x80 >> (col % 8));
        file.append(bytes.begin(), bytes.end());
    }
    return file;
}

std::vector<std::uint8_t> DisplayImage(const PixelBits& pixels) {
    std::vector<std::uint8_t> image(504);
    for (std::size_t bank = 0; bank < 6; ++bank)
        for (std::size_t col = 0; col < 84; ++col)
            for (std::size_t bit = 0; bit < 8; ++bit)
                if (pixels[bank * 8 + bit][col]) image[bank * 84 + col] |= static_cast<std::uint8_t>(1 << bit);
    return image;
}

std::vector<std::string> UniformBitText(char pixel) {
    std::string line;
    // Braces make a two-character string; parentheses would take the pixel as a repeat count.
    for (int col = 0; col < 84; ++col) line += std::string{pixel, ' '};
    return std::vector<std::string>(48, line);
}

}  // namespace tavrik::test
