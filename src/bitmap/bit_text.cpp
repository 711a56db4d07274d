#include "bitmap/bit_text.h"

#include <array>
#include <cstdint>
#include <vector>

#include "toolkit/errors.h"
#include "toolkit/runtime.h"

namespace tavrik {

namespace {

// Each nibble's four pixels, inverted ("1" for a bit of 0), most significant
// first; the low nibble carries the spaces on both sides so that a byte's two
// texts make eight "pixel, space" pairs.
constexpr std::array<const char*, 16> kHighNibble = {
    "1 1 1 1", "1 1 1 0", "1 1 0 1", "1 1 0 0", "1 0 1 1", "1 0 1 0", "1 0 0 1", "1 0 0 0",
    "0 1 1 1", "0 1 1 0", "0 1 0 1", "0 1 0 0", "0 0 1 1", "0 0 1 0", "0 0 0 1", "0 0 0 0",
};
constexpr std::array<const char*, 16> kLowNibble = {
    " 1 1 1 1 ", " 1 1 1 0 ", " 1 1 0 1 ", " 1 1 0 0 ", " 1 0 1 1 ", " 1 0 1 0 ", " 1 0 0 1 ", " 1 0 0 0 ",
    " 0 1 1 1 ", " 0 1 1 0 ", " 0 1 0 1 ", " 0 1 0 0 ", " 0 0 1 1 ", " 0 0 1 0 ", " 0 0 0 1 ", " 0 0 0 0 ",
};

constexpr int kRenderedBytes = (kDisplayColumns + 7) / 8;  // 11; the low nibble of byte 11 and byte 12 are padding

}  // namespace

void AddBitText(const std::string& fileName, TRichEdit& pane) {
    const std::vector<std::uint8_t> buffer = BlockRead(fileName, kBitTextReadSize);
    const std::size_t n = buffer.size();
    if (n < kBitTextRowsSize)
        throw Exception("Bitmap \"" + fileName + "\" is too short for an 84 x 48 one-bit image: its pixel rows need " +
                        std::to_string(kBitTextRowsSize) + " bytes, the file has " + std::to_string(n));

    // Room for the 48 lines at once: grown line by line, the pane's text moved
    // into fresh memory again and again, and fresh pages are dear to touch.
    pane.Reserve(pane.Text().size() + std::size_t{kDisplayRows} * (kBitTextLineLength + 2));
    std::string line;
    line.reserve(kBitTextLineLength);
    for (int r = 1; r <= kDisplayRows; ++r) {
        const std::size_t base = n - std::size_t{kBitTextRowBytes} * static_cast<std::size_t>(r);
        for (int j = 1; j <= kRenderedBytes; ++j) {
            const std::uint8_t b = buffer[base + static_cast<std::size_t>(j) - 1];
            line += kHighNibble[b >> 4];
            line += j < kRenderedBytes ? kLowNibble[b & 0x0F] : " ";
        }
        pane.AddLine(line);
        line.clear();
    }
}

}  // namespace tavrik
