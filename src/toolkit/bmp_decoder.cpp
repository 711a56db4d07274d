/*
 * Decodes a .bmp file held in memory into 32-bit ARGB pixels, top row first, and can repack them
 * as RGBA bytes. DecodeBmp goes through the file in stored order: file header, info header, masks,
 * palette, then the pixels, either as plain rows or as an RLE stream. A running end offset passes
 * through ReadMasks and then ReadPalette, each moving it past what it consumed, and PixelOffset
 * takes the result as the earliest place where pixels may begin. Dimensions and format are
 * validated before any pixel memory is allocated. Failures travel as exceptions, which
 * ClaimedBmpSize turns into an empty result.
 */
#include "toolkit/bmp.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <optional>

#include "toolkit/bmp_layout.h"
#include "toolkit/errors.h"
#include "toolkit/runtime.h"

namespace tavrik {
namespace {

using Bytes = std::span<const std::uint8_t>;
using Palette = std::vector<std::uint32_t>;

using namespace bmp;

constexpr std::uint32_t kOpaqueBlack = 0xFF000000;

// Every range taken from the file is checked here before any byte of it is read.
void Need(Bytes file, std::uint64_t offset, std::uint64_t count) {
    // Comparing count with what remains avoids offset + count, which could wrap. In a 100-byte
    // file, offset 96 with count 4 passes and with count 5 throws.
    if (offset > file.size() || count > file.size() - offset) throw EReadError();
}

std::uint16_t U16(Bytes file, std::size_t at) {
    Need(file, at, 2);
    return static_cast<std::uint16_t>(file[at] | file[at + 1] << 8);
}

// Unchecked: callers have already checked the whole range.
std::uint32_t Le32(const std::uint8_t* p) {
    return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24;
}

std::uint32_t U32(Bytes file, std::size_t at) {
    Need(file, at, 4);
    return Le32(file.data() + at);
}

// The same 32 bits read as signed: 0xFFFFFFFF becomes -1, which is how a top-down picture's
// negative height arrives.
std::int32_t I32(Bytes file, std::size_t at) { return static_cast<std::int32_t>(U32(file, at)); }

struct Header {
    std::uint32_t size = 0;
    std::int64_t width = 0;
    std::int64_t height = 0;  // |biHeight|
    bool topDown = false;
    int bpp = 0;
    std::uint32_t compression = kRgb;
    std::uint32_t sizeImage = 0;
    std::uint32_t colorsUsed = 0;
    std::uint16_t planes = 0;

    bool Rle() const { return compression == kRle8 || compression == kRle4; }
};

struct Masks {
    std::uint32_t red = 0;
    std::uint32_t green = 0;
    std::uint32_t blue = 0;
    std::uint32_t alpha = 0;
};

// Whatever can be told from the first bytes is told: a wrong signature is not a
// bitmap at all, a right one cut short is a truncated bitmap.
std::uint32_t ReadFileHeader(Bytes file) {
    const std::size_t known = std::min(file.size(), kSignature.size());
    for (std::size_t i = 0; i < known; ++i) {
        if (file[i] != static_cast<std::uint8_t>(kSignature[i])) throw EInvalidGraphic();
    }
    Need(file, 0, kFileHeaderSize);
    return U32(file, kPixelOffsetAt);
}

// DecodeRows relies on this check: its switch treats every depth it does not name as 32 bpp.
bool ValidCombination(int bpp, std::uint32_t compression) {
    switch (compression) {
    case kRgb: return bpp == 1 || bpp == 4 || bpp == 8 || bpp == 16 || bpp == 24 || bpp == 32;
    case kRle8: return bpp == 8;
    case kRle4: return bpp == 4;
    case kBitfields: return bpp == 16 || bpp == 32;
    default: return false;
    }
}

// The info header's fields as the file has them, checked only for its size.
Header ReadHeaderFields(Bytes file) {
    constexpr std::size_t at = kFileHeaderSize;
    Header h;
    h.size = U32(file, at + kHeaderSizeAt);
    switch (h.size) {
    case kCoreHeaderSize:
    case kInfoHeaderSize:
    case kMasksHeaderSize:
    case kAlphaHeaderSize:
    case kV4HeaderSize:
    case kV5HeaderSize: break;
    default: throw EInvalidGraphic();
    }
    // Comes after the size switch, so an unknown header size is EInvalidGraphic and only a known
    // one that is cut short is EReadError.
    Need(file, at, h.size);

    if (h.size == kCoreHeaderSize) {
        // These fields are unsigned 16-bit, so such a picture is never top-down. Compression,
        // image size and colour count keep their defaults, kRgb and 0.
        h.width = U16(file, at + kCoreWidthAt);
        h.height = U16(file, at + kCoreHeightAt);
        h.planes = U16(file, at + kCorePlanesAt);
        h.bpp = U16(file, at + kCoreBitCountAt);
    } else {
        h.width = I32(file, at + kWidthAt);
        // Widened to 64 bits before the sign is dropped, as the negation of -2^31 does not fit in
        // 32.
        const std::int64_t height = I32(file, at + kHeightAt);
        h.topDown = height < 0;
        h.height = height < 0 ? -height : height;
        h.planes = U16(file, at + kPlanesAt);
        h.bpp = U16(file, at + kBitCountAt);
        h.compression = U32(file, at + kCompressionAt);
        h.sizeImage = U32(file, at + kImageSizeAt);
        h.colorsUsed = U32(file, at + kColorsUsedAt);
    }
    return h;
}

Header ReadInfoHeader(Bytes file) {
    const Header h = ReadHeaderFields(file);
    // Only the height may be negative in the file, and ReadHeaderFields has already moved its sign
    // into topDown; a negative width is refused. Both factors of the product below are therefore
    // positive.
    if (h.planes != 1 || h.width <= 0 || h.height == 0) throw EInvalidGraphic();
    // 64-bit product cannot overflow: both factors are at most 2^31.
    if (h.width * h.height > kMaxBmpPixels) throw EInvalidGraphic();
    if (!ValidCombination(h.bpp, h.compression)) throw EInvalidGraphic();
    // DecodeRle places rows from the bottom up without looking at topDown.
    if (h.Rle() && h.topDown) throw EInvalidGraphic();
    return h;
}

// Needs a non-zero mask, since shifting by the 32 that countr_zero gives for 0 is undefined;
// CheckMasks skips zeros first. 0x03E0 shifts down to 0x1F, and 0x1F & 0x20 is 0, so it passes.
// 0x0A shifts to 5, and 5 & 6 is 4, so it fails.
bool Contiguous(std::uint32_t mask) {
    const std::uint32_t run = mask >> std::countr_zero(mask);
    return (run & (run + 1)) == 0;
}

void CheckMasks(const Masks& m) {
    const std::uint32_t all[] = {m.red, m.green, m.blue, m.alpha};
    std::uint32_t seen = 0;
    for (std::uint32_t mask : all) {
        // A zero mask means that the channel is absent, which is allowed; Channel then supplies a
        // fixed value.
        if (mask == 0) continue;
        if (!Contiguous(mask) || (seen & mask) != 0) throw EInvalidGraphic();
        seen |= mask;
    }
}

// Advances `end` past masks stored after a 40-byte header.
Masks ReadMasks(Bytes file, const Header& h, std::size_t& end) {
    Masks m;
    if (h.compression == kBitfields) {
        // After a 40-byte header the masks follow it, so `end` must move past them. In the longer
        // headers they are part of the header, which `end` already covers. A core header never
        // gets here, as its compression stays kRgb.
        const std::size_t at = h.size == kInfoHeaderSize ? end : kFileHeaderSize + kMasksAt;
        m.red = U32(file, at);
        m.green = U32(file, at + kMaskBytes);
        m.blue = U32(file, at + 2 * kMaskBytes);
        if (h.size == kInfoHeaderSize) {
            end += 3 * kMaskBytes;
        } else if (h.size >= kAlphaHeaderSize) {
            m.alpha = U32(file, at + 3 * kMaskBytes);
        }
        CheckMasks(m);
    } else if (h.bpp == 16) {
        // Five bits for each colour. The top bit belongs to no mask, and the zero alpha mask makes
        // every pixel opaque.
        m = {0x7C00, 0x03E0, 0x001F, 0};
    } else if (h.bpp == 32) {
        m = {0x00FF0000, 0x0000FF00, 0x000000FF, 0};
    }
    // At 1, 4, 8 and 24 bpp the masks stay zero, and DecodeRows does not use them for those
    // pixels.
    return m;
}

// Advances `end` past the palette. Pictures above 8 bpp carry none we use.
Palette ReadPalette(Bytes file, const Header& h, std::size_t& end) {
    if (h.bpp > 8) return {};
    const std::uint64_t limit = std::uint64_t{1} << h.bpp;
    // Zero stands for a full palette, 16 entries at 4 bpp. A smaller count is accepted as it is,
    // so a pixel's index may still lie beyond the palette.
    const std::uint64_t count = h.colorsUsed == 0 ? limit : h.colorsUsed;
    // Refusing a larger count first also keeps count * entry small, at most 256 entries.
    if (count > limit) throw EInvalidGraphic();
    const std::size_t entry = h.size == kCoreHeaderSize ? kCorePaletteEntrySize : kPaletteEntrySize;
    Need(file, end, count * entry);

    Palette palette(static_cast<std::size_t>(count));  // at most 256
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* p = file.data() + end + i * entry;
        // Entries are stored blue, green, red. The fourth byte of the longer entry is ignored, so
        // palette colours are always opaque.
        palette[i] = kOpaqueBlack | std::uint32_t{p[2]} << 16 | std::uint32_t{p[1]} << 8 | p[0];
    }
    end += count * entry;
    return palette;
}

// Writers that leave bfOffBits at 0 put the pixels straight after the palette.
std::size_t PixelOffset(Bytes file, std::uint32_t offBits, std::size_t headersEnd) {
    if (offBits == 0) return headersEnd;
    // An offset inside the headers or palette is refused. One equal to the file size passes here,
    // and reading the first pixel data then throws EReadError.
    if (offBits < headersEnd || offBits > file.size()) throw EInvalidGraphic();
    return offBits;
}

[[noreturn]] void RefuseIndex() { throw EInvalidGraphic(); }

// Inline, the throw kept out of the way: it runs for every pixel.
inline std::uint32_t Lookup(const Palette& palette, std::uint32_t index) {
    // Needed because a palette may be shorter than the depth allows: with 10 entries at 4 bpp,
    // index 12 is refused.
    if (index >= palette.size()) RefuseIndex();
    return palette[index];
}

// One bitfield channel, scaled from its own width to 8 bits with rounding.
class Channel {
public:
    // The test for zero avoids a shift by 32. max_ is the channel's largest value, 31 for a
    // five-bit mask.
    Channel(std::uint32_t mask, std::uint32_t absent)
        : mask_(mask), shift_(mask ? std::countr_zero(mask) : 0), max_(mask >> shift_), absent_(absent) {}

    std::uint32_t operator()(std::uint32_t pixel) const {
        if (mask_ == 0) return absent_;
        const std::uint64_t value = (pixel & mask_) >> shift_;
        // Adding half of max_ rounds to nearest: for five bits, 16 gives (4080 + 15) / 31 = 132,
        // and 31 gives 255. The arithmetic is 64-bit because a wide mask's value times 255 exceeds
        // 32 bits.
        return static_cast<std::uint32_t>((value * 255 + max_ / 2) / max_);
    }

private:
    std::uint32_t mask_;
    int shift_;
    std::uint64_t max_;
    std::uint32_t absent_;
};

class MaskedColor {
public:
    // A missing colour channel reads as 0, a missing alpha as 255, which is opaque.
    explicit MaskedColor(const Masks& m) : red_(m.red, 0), green_(m.green, 0), blue_(m.blue, 0), alpha_(m.alpha, 255) {}

    std::uint32_t operator()(std::uint32_t pixel) const {
        return alpha_(pixel) << 24 | red_(pixel) << 16 | green_(pixel) << 8 | blue_(pixel);
    }

private:
    Channel red_, green_, blue_, alpha_;
};

void DecodeRows(Bytes file, std::size_t at, const Header& h, const Palette& palette, const Masks& masks, Bitmap& out) {
    // Sizes stay far below 2^63: width * height is capped above.
    const std::uint64_t stride = RowBytes(static_cast<std::uint64_t>(h.width), static_cast<std::uint64_t>(h.bpp));
    // Checks all rows at once, before the allocation, so a truncated file fails without claiming
    // memory. The unchecked reads below depend on it.
    Need(file, at, stride * static_cast<std::uint64_t>(h.height));
    out.Pixels.resize(static_cast<std::size_t>(h.width * h.height));
    if (h.bpp == 1) out.Bits.resize(out.Pixels.size());

    const MaskedColor masked(masks);
    const auto width = static_cast<std::size_t>(h.width);
    for (std::int64_t r = 0; r < h.height; ++r) {
        const std::uint8_t* row = file.data() + at + static_cast<std::size_t>(r) * stride;
        // Stored bottom-up unless topDown: with height 3, stored row 0 becomes output row 2.
        const std::int64_t outRow = h.topDown ? r : h.height - 1 - r;
        std::uint32_t* dst = out.Pixels.data() + static_cast<std::size_t>(outRow) * width;
        // Bits is empty at other depths, so no row offset may be added to its pointer then.
        std::uint8_t* bits = out.Bits.data() + (h.bpp == 1 ? static_cast<std::size_t>(outRow) * width : 0);
        // With two entries neither bit value can miss the palette, so Lookup is skipped. A
        // one-entry palette takes the general loop, where a set bit throws.
        if (h.bpp == 1 && palette.size() >= 2) {  // the display's own kind, read for every bitmap it is given
            const std::uint32_t colours[2] = {palette[0], palette[1]};
            std::size_t x = 0;
            for (; x + 8 <= width; x += 8) {  // a byte at a time, its eight pixels written out
                const std::uint8_t byte = row[x / 8];
                const auto put = [&](std::size_t k) {
                    const auto index = static_cast<std::uint8_t>(byte >> (7 - k) & 1);
                    dst[x + k] = colours[index];
                    bits[x + k] = index;
                };
                put(0), put(1), put(2), put(3), put(4), put(5), put(6), put(7);
            }
            // The pixels of a last, partly used byte: at width 10, pixels 8 and 9 come from the
            // top two bits of row[1].
            for (; x < width; ++x) {
                const auto index = static_cast<std::uint8_t>(row[x / 8] >> (7 - x % 8) & 1);
                dst[x] = colours[index];
                bits[x] = index;
            }
            continue;
        }
        for (std::size_t x = 0; x < width; ++x) {
            switch (h.bpp) {
            case 1:
            case 4:
            case 8: {
                const std::size_t bit = x * static_cast<std::size_t>(h.bpp);
                // The leftmost pixel sits in the highest bits. At 4 bpp, x = 3 starts at bit 12,
                // so it is in byte 1 with shift 8 - 4 - 4 = 0, the low nibble.
                const int shift = 8 - h.bpp - static_cast<int>(bit % 8);
                const std::uint32_t index = (row[bit / 8] >> shift) & ((1u << h.bpp) - 1);
                dst[x] = Lookup(palette, index);
                if (h.bpp == 1) bits[x] = static_cast<std::uint8_t>(index);
                break;
            }
            case 16: dst[x] = masked(std::uint32_t{row[2 * x]} | std::uint32_t{row[2 * x + 1]} << 8); break;
            case 24:
                dst[x] = kOpaqueBlack | std::uint32_t{row[3 * x + 2]} << 16 | std::uint32_t{row[3 * x + 1]} << 8 |
                         row[3 * x];
                break;
            default: dst[x] = masked(Le32(row + 4 * x)); break;
            }
        }
    }
}

// Walks an RLE stream to its end-of-bitmap marker, handing every pixel it
// writes to put(row counted from the bottom, column, palette index).
template <typename Put>
void WalkRle(Bytes data, const Header& h, Put put) {
    std::size_t pos = 0;
    auto next = [&]() -> std::uint8_t {
        if (pos >= data.size()) throw EReadError();
        return data[pos++];
    };
    std::int64_t x = 0;
    std::int64_t y = 0;  // counted from the bottom row, as stored
    // Called before each run is written, so put never receives a position outside the picture. A
    // run that crosses the right edge is an error and does not wrap.
    auto room = [&](std::int64_t count) {
        if (y >= h.height || x + count > h.width) throw EInvalidGraphic();
    };
    const bool four = h.compression == kRle4;
    auto nibble = [](std::uint8_t byte, int i) { return i % 2 == 0 ? byte >> 4 : byte & 0x0F; };

    for (;;) {
        const std::uint8_t count = next();
        const std::uint8_t code = next();
        // An encoded run. For RLE4 the two nibbles alternate, high one first: count 3 with code
        // 0x12 writes 1, 2, 1.
        if (count > 0) {
            room(count);
            for (int i = 0; i < count; ++i) put(y, x++, static_cast<std::uint32_t>(four ? nibble(code, i) : code));
        } else if (code == 0) {
            x = 0;
            // May step past the top row without error, so a stream can end its last line before
            // the end-of-bitmap marker. Only a later write or delta there is refused.
            ++y;
        } else if (code == 1) {
            return;
        } else if (code == 2) {
            // The column step is stored before the row step, so these two reads must keep their
            // order. Landing just past the last column is accepted, as nothing is written yet.
            x += next();
            y += next();
            if (x > h.width || y >= h.height) throw EInvalidGraphic();
        } else {
            // Codes from 3 up announce that many literal pixels.
            room(code);
            std::uint8_t byte = 0;
            for (int i = 0; i < code; ++i) {
                if (!four || i % 2 == 0) byte = next();
                put(y, x++, static_cast<std::uint32_t>(four ? nibble(byte, i) : byte));
            }
            // Five RLE4 pixels take 3 bytes, so one padding byte is skipped; four take 2 bytes and
            // none is.
            const int used = four ? (code + 1) / 2 : code;
            if (used % 2 != 0) next();  // absolute runs end on a word boundary
        }
    }
}

// Unwritten pixels (skipped by deltas or early line ends) stay opaque black.
// The stream is checked whole before the picture is allocated, so that a short
// broken file claiming a huge picture fails at once instead of filling memory.
void DecodeRle(Bytes file, std::size_t at, const Header& h, const Palette& palette, Bitmap& out) {
    std::size_t end = file.size();
    // A size of 0 leaves the data running to the end of the file; WalkRle stops at the marker, so
    // bytes after it are ignored.
    if (h.sizeImage != 0) {
        Need(file, at, h.sizeImage);
        end = at + h.sizeImage;
    }
    const Bytes data = file.subspan(at, end - at);
    // This pass writes nothing, but checks the bounds, the marker and every palette index. That is
    // why the second pass can index the palette directly.
    WalkRle(data, h, [&](std::int64_t, std::int64_t, std::uint32_t index) { Lookup(palette, index); });

    out.Pixels.assign(static_cast<std::size_t>(h.width * h.height), kOpaqueBlack);
    WalkRle(data, h, [&](std::int64_t y, std::int64_t x, std::uint32_t index) {
        const auto row = static_cast<std::size_t>(h.height - 1 - y);
        out.Pixels[row * static_cast<std::size_t>(h.width) + static_cast<std::size_t>(x)] = palette[index];
    });
}

}  // namespace

Bitmap DecodeBmp(std::span<const std::uint8_t> file) {
    // Must come first, as ReadFileHeader would throw on an empty file.
    if (file.empty()) return {};
    if (file.size() > kMaxBmpFileBytes) throw EInvalidGraphic();
    const std::uint32_t offBits = ReadFileHeader(file);
    const Header h = ReadInfoHeader(file);
    std::size_t end = kFileHeaderSize + h.size;
    const Masks masks = ReadMasks(file, h, end);
    const Palette palette = ReadPalette(file, h, end);
    const std::size_t at = PixelOffset(file, offBits, end);

    Bitmap out;
    // The casts cannot lose anything: both sides are at least 1 and their product is at most
    // kMaxBmpPixels.
    out.Width = static_cast<int>(h.width);
    out.Height = static_cast<int>(h.height);
    out.BitCount = h.bpp;
    out.Compressed = h.Rle();
    out.TopDown = h.topDown;
    out.PixelOffset = at;
    if (h.Rle()) {
        DecodeRle(file, at, h, palette, out);
    } else {
        DecodeRows(file, at, h, palette, masks, out);
    }
    return out;
}

std::optional<BmpSize> ClaimedBmpSize(std::span<const std::uint8_t> head) {
    try {
        ReadFileHeader(head);
        // Uses the raw fields and not ReadInfoHeader, whose pixel limit would throw for the very
        // sizes a caller wants to report. The values are therefore unvalidated, and the width may
        // be zero or negative.
        const Header h = ReadHeaderFields(head);
        return BmpSize{h.width, h.height};
    } catch (const Exception&) {
        return std::nullopt;
    }
}

Bitmap ReadBmpFile(const std::string& path) {
    const std::string bytes = ReadWholeFile(path, kMaxBmpFileBytes);  // more is refused by DecodeBmp
    return DecodeBmp(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

std::vector<std::uint8_t> RgbaBytes(const Bitmap& bitmap) {
    std::vector<std::uint8_t> rgba(bitmap.Pixels.size() * 4);
    for (std::size_t i = 0; i < bitmap.Pixels.size(); ++i) {
        const std::uint32_t argb = bitmap.Pixels[i];
        // Shifts make the byte order independent of the machine: 0xFF102030 becomes 10 20 30 FF.
        rgba[4 * i] = static_cast<std::uint8_t>(argb >> 16);
        rgba[4 * i + 1] = static_cast<std::uint8_t>(argb >> 8);
        rgba[4 * i + 2] = static_cast<std::uint8_t>(argb);
        rgba[4 * i + 3] = static_cast<std::uint8_t>(argb >> 24);
    }
    return rgba;
}

}  // namespace tavrik
