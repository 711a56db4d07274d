// libFuzzer target: any bytes, read for a size as each format the browser
// decodes, and as the one their first bytes name. Every claim lies within what
// the format's fields can say; and, but for AVIF, whose boxes cut short are
// read as far as they go, fewer of the same first bytes never claim more: a
// size found in a head cut at a place taken from the bytes is found in the
// whole head too, as large or larger each way, and the same where one header
// alone says it. The cut head lies in a buffer of its own size, so that a
// read past its end is a fault AddressSanitizer sees.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "support.h"
#include "toolkit/picture_format.h"
#include "toolkit/picture_size.h"

namespace {

constexpr std::string_view kFormats[] = {"PNG", "JPEG", "GIF", "WebP", "AVIF", "BMP"};

// The most each format's fields can say: PNG's and AVIF's 32-bit numbers,
// JPEG's 16-bit ones, a GIF frame's 16-bit place and size, a WebP frame's
// 24-bit place (halved) and size (less one), a BMP's signed 32-bit ones.
std::int64_t Most(std::string_view format) {
    if (format == "JPEG") return 0xFFFF;
    if (format == "GIF") return 2 * std::int64_t{0xFFFF};
    if (format == "WebP") return 2 * std::int64_t{0xFFFFFF} + 0x1000000;
    if (format == "BMP") return std::int64_t{1} << 31;
    return 0xFFFFFFFF;
}

void CheckBounds(std::string_view format, const std::optional<tavrik::ClaimedSize>& size) {
    if (!size) return;
    const std::int64_t least = format == "BMP" ? -(std::int64_t{1} << 31) : 0;
    FUZZ_CHECK(size->Width >= least && size->Width <= Most(format));
    FUZZ_CHECK(size->Height >= 0 && size->Height <= Most(format));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view head(reinterpret_cast<const char*>(data), size);
    // Where to cut, from the last byte, so that a mutation moves it.
    const std::size_t kept = size == 0 ? 0 : std::size_t{data[size - 1]} * size / 256;
    const auto cut = std::make_unique<char[]>(std::max<std::size_t>(kept, 1));
    std::copy_n(head.begin(), kept, cut.get());
    const std::string_view fewer(cut.get(), kept);

    for (const std::string_view format : kFormats) {
        const std::optional<tavrik::ClaimedSize> whole = tavrik::ClaimedSizeOf(head, format);
        CheckBounds(format, whole);
        const std::optional<tavrik::ClaimedSize> part = tavrik::ClaimedSizeOf(fewer, format);
        CheckBounds(format, part);
        if (format == "AVIF" || !part) continue;
        FUZZ_CHECK(whole.has_value());
        FUZZ_CHECK(whole->Width >= part->Width && whole->Height >= part->Height);
        // Only a GIF's frames and a WebP animation's grow the size as more of them come.
        const bool grows = format == "GIF" || (format == "WebP" && head.substr(12, 4) == "VP8X");
        if (!grows) FUZZ_CHECK(whole->Width == part->Width && whole->Height == part->Height);
    }
    // As the page asks: of the format the first bytes name.
    const std::string_view named = tavrik::PictureFormatOf(head.substr(0, tavrik::kPictureHeadBytes));
    CheckBounds(named, tavrik::ClaimedSizeOf(head, named));
    return 0;
}
