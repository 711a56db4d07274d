#include "bitmap/bit_text.h"

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "toolkit/errors.h"
#include "toolkit/runtime.h"

namespace tavrik {

namespace {

// Each byte's eight pixels as the bit text shows them, most significant
// first, each inverted ("1" for a bit of 0) and followed by a space.
constexpr auto kByteText = [] {
    std::array<std::array<char32_t, 16>, 256> table{};
    for (std::size_t b = 0; b < table.size(); ++b)
        for (std::size_t k = 0; k < 8; ++k) {
            table[b][2 * k] = (b >> (7 - k) & 1) != 0 ? U'0' : U'1';
            table[b][2 * k + 1] = U' ';
        }
    return table;
}();

constexpr std::size_t kRenderedBytes =
    (kDisplayColumns + 7) / 8;  // 11; the low nibble of byte 11 and byte 12 are padding

}  // namespace

void AddBitText(const std::string& fileName, TRichEdit& pane) {
    const std::vector<std::uint8_t> buffer = BlockRead(fileName, kBitTextReadSize);
    const std::size_t n = buffer.size();
    if (n < kBitTextRowsSize)
        throw Exception("Bitmap \"" + fileName + "\" is too short for an 84 x 48 one-bit image: its pixel rows need " +
                        std::to_string(kBitTextRowsSize) + " bytes, the file has " + std::to_string(n));

    // The 48 lines go in at once: grown line by line, the pane's text moved
    // into fresh memory again and again, and fresh pages are dear to touch.
    // An empty pane, as Open leaves it, takes them over as they are.
    if (!pane.Text().empty()) pane.Reserve(pane.Text().size() + std::size_t{kDisplayRows} * (kBitTextLineLength + 2));
    std::u32string lines;
    lines.reserve(std::size_t{kDisplayRows} * (kBitTextLineLength + 2));
    for (int r = 1; r <= kDisplayRows; ++r) {
        const std::size_t base = n - std::size_t{kBitTextRowBytes} * static_cast<std::size_t>(r);
        // Copies of a size known here are a few moves each; of any other, a
        // slow string instruction.
        for (std::size_t j = 0; j + 1 < kRenderedBytes; ++j) lines.append(kByteText[buffer[base + j]].data(), 16);
        // Of the last byte, only its first four pixels are the picture's.
        lines.append(kByteText[buffer[base + kRenderedBytes - 1]].data(), 8);
        lines.append(U"\r\n", 2);
    }
    pane.AddLines(std::move(lines));
}

}  // namespace tavrik
