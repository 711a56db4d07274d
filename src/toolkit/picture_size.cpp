#include "toolkit/picture_size.h"

#include <algorithm>
#include <span>

#include "toolkit/bmp.h"

namespace tavrik {
namespace {

std::uint32_t Byte(std::string_view head, std::size_t at) { return static_cast<unsigned char>(head[at]); }

std::uint32_t BigEndian(std::string_view head, std::size_t at, int bytes) {
    std::uint32_t value = 0;
    for (int i = 0; i < bytes; ++i) value = value << 8 | Byte(head, at + static_cast<std::size_t>(i));
    return value;
}

std::uint32_t LittleEndian(std::string_view head, std::size_t at, int bytes) {
    std::uint32_t value = 0;
    for (int i = bytes - 1; i >= 0; --i) value = value << 8 | Byte(head, at + static_cast<std::size_t>(i));
    return value;
}

// The first start-of-frame marker's size; the markers before it are skipped by their lengths.
std::optional<ClaimedSize> JpegSize(std::string_view head) {
    for (std::size_t at = 2; at + 9 <= head.size();) {
        if (Byte(head, at) != 0xFF) return std::nullopt;
        const std::uint32_t marker = Byte(head, at + 1);
        if (marker == 0xFF) {
            ++at;  // fill
            continue;
        }
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) return ClaimedSize{BigEndian(head, at + 7, 2), BigEndian(head, at + 5, 2)};
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) {
            at += 2;  // no length
            continue;
        }
        at += 2 + BigEndian(head, at + 2, 2);
    }
    return std::nullopt;
}

// The size held at once: at least `size`, grown to hold a frame of `width` x `height` at `x`, `y`.
void Grow(ClaimedSize& size, std::int64_t x, std::int64_t y, std::int64_t width, std::int64_t height) {
    size.Width = std::max(size.Width, x + width);
    size.Height = std::max(size.Height, y + height);
}

// Past the data sub-blocks at `at`, to the block after their terminator.
std::size_t PastSubBlocks(std::string_view head, std::size_t at) {
    while (at < head.size()) {
        const std::size_t count = Byte(head, at);
        at += 1 + count;
        if (count == 0) break;
    }
    return at;
}

// The logical screen, grown to each frame the first bytes hold: a decoder
// grows it to a first frame larger than the screen (libnsgif, prepare's, as
// the browsers' do), and the page holds a GIF to its largest frame. Nothing
// when the first bytes end before the first frame.
std::optional<ClaimedSize> GifSize(std::string_view head) {
    if (head.size() < 13) return std::nullopt;
    ClaimedSize size{LittleEndian(head, 6, 2), LittleEndian(head, 8, 2)};
    const auto colourTable = [](std::uint32_t flags) { return flags & 0x80 ? std::size_t{3} << ((flags & 7) + 1) : 0; };
    std::size_t at = 13 + colourTable(Byte(head, 10));
    bool framed = false;
    while (at < head.size()) {
        const std::uint32_t block = Byte(head, at);
        if (block == 0x21) {  // an extension: its label, then its sub-blocks
            at = PastSubBlocks(head, at + 2);
        } else if (block == 0x2C && at + 10 <= head.size()) {  // an image descriptor
            Grow(size, LittleEndian(head, at + 1, 2), LittleEndian(head, at + 3, 2), LittleEndian(head, at + 5, 2),
                 LittleEndian(head, at + 7, 2));
            framed = true;
            at = PastSubBlocks(head, at + 10 + colourTable(Byte(head, at + 9)) + 1);  // past the LZW code size
        } else {
            // The trailer, or what the decoder refuses; or a descriptor cut by the first bytes' end.
            if (block == 0x2C && !framed) return std::nullopt;
            return size;
        }
    }
    if (!framed) return std::nullopt;
    return size;
}

// The canvas, grown to each frame of an animation ("ANMF") the first bytes hold.
ClaimedSize AnimatedWebpSize(std::string_view head, ClaimedSize canvas) {
    for (std::size_t at = 12; at + 8 <= head.size();) {
        const std::size_t size = LittleEndian(head, at + 4, 4);
        // A frame's header first: its picture may go on past the first bytes.
        if (head.substr(at, 4) == "ANMF" && at + 8 + 12 <= head.size())
            Grow(canvas, 2 * std::int64_t{LittleEndian(head, at + 8, 3)},
                 2 * std::int64_t{LittleEndian(head, at + 11, 3)}, LittleEndian(head, at + 14, 3) + 1,
                 LittleEndian(head, at + 17, 3) + 1);
        if (size > head.size() - at - 8) break;  // past the first bytes, or a size that would wrap around
        at += 8 + size + (size & 1);
    }
    return canvas;
}

std::optional<ClaimedSize> WebpSize(std::string_view head) {
    if (head.size() < 30) return std::nullopt;
    const std::string_view chunk = head.substr(12, 4);
    if (chunk == "VP8X")
        return AnimatedWebpSize(head, ClaimedSize{LittleEndian(head, 24, 3) + 1, LittleEndian(head, 27, 3) + 1});
    if (chunk == "VP8L") {
        const std::uint32_t bits = LittleEndian(head, 21, 4);
        return ClaimedSize{(bits & 0x3FFF) + 1, ((bits >> 14) & 0x3FFF) + 1};
    }
    if (chunk == "VP8 ") return ClaimedSize{LittleEndian(head, 26, 2) & 0x3FFF, LittleEndian(head, 28, 2) & 0x3FFF};
    return std::nullopt;
}

// Where the boxes a box of `type` holds begin in its body, for the boxes a
// size is found in; nothing for any other.
std::optional<std::size_t> ChildBoxesAt(std::string_view type) {
    if (type == "iprp" || type == "ipco" || type == "moov" || type == "trak" || type == "mdia" || type == "minf" ||
        type == "stbl")
        return 0;
    if (type == "meta") return 4;  // past its version and flags
    if (type == "stsd") return 8;  // and its count of entries
    return std::nullopt;
}

// Where a track header's width lies in its body, by its version: past the
// version and flags, its times, track and duration, and what follows them up
// to the width and height, 16.16 fixed point each.
std::size_t TrackWidthAt(std::string_view body) { return !body.empty() && body[0] == 1 ? 88 : 76; }

// Width by height, in floating point: each may be 2^32 - 1.
double Area(const ClaimedSize& size) { return static_cast<double>(size.Width) * static_cast<double>(size.Height); }

// The largest size the boxes hold: each image spatial extent ("ispe") of the
// items in meta, the primary picture's among them, whose tiles and thumbnails
// are smaller; and of an image sequence each track's header ("tkhd", 16.16
// fixed point) and each AV1 sample entry ("av01"), whose frames are decoded at it.
std::optional<ClaimedSize> AvifSize(std::string_view boxes, int depth = 0) {
    constexpr int kDeepest = 7;  // moov, trak, mdia, minf, stbl, stsd, av01
    std::optional<ClaimedSize> largest;
    for (std::size_t at = 0; at + 8 <= boxes.size();) {
        std::uint64_t size = BigEndian(boxes, at, 4);
        const std::string_view type = boxes.substr(at + 4, 4);
        std::size_t header = 8;
        if (size == 1 && at + 16 <= boxes.size()) {  // its size in the 64 bits after its type
            size = std::uint64_t{BigEndian(boxes, at + 8, 4)} << 32 | BigEndian(boxes, at + 12, 4);
            header = 16;
        }
        // A size past the first bytes is cut to them, before it is added, since size_t may be 32 bits.
        const std::size_t end = size == 0 || size > boxes.size() - at
                                    ? boxes.size()
                                    : at + std::max(static_cast<std::size_t>(size), header);
        const std::string_view body = boxes.substr(at + header, end - at - header);
        std::optional<ClaimedSize> found;
        if (type == "ispe" && body.size() >= 12) found = ClaimedSize{BigEndian(body, 4, 4), BigEndian(body, 8, 4)};
        if (const std::size_t width = TrackWidthAt(body); type == "tkhd" && body.size() >= width + 8)
            found = ClaimedSize{BigEndian(body, width, 2), BigEndian(body, width + 4, 2)};
        if (type == "av01" && body.size() >= 28) found = ClaimedSize{BigEndian(body, 24, 2), BigEndian(body, 26, 2)};
        if (const auto children = ChildBoxesAt(type); children && depth < kDeepest)
            found = AvifSize(body.substr(std::min(*children, body.size())), depth + 1);
        if (found && (!largest || Area(*found) > Area(*largest))) largest = found;
        if (size == 0) break;
        at = end;
    }
    return largest;
}

}  // namespace

std::optional<ClaimedSize> ClaimedSizeOf(std::string_view head, std::string_view format) {
    if (format == "PNG" && head.size() >= 24) return ClaimedSize{BigEndian(head, 16, 4), BigEndian(head, 20, 4)};
    if (format == "GIF") return GifSize(head);
    if (format == "JPEG") return JpegSize(head);
    if (format == "WebP") return WebpSize(head);
    if (format == "AVIF") return AvifSize(head);
    if (format == "BMP") {
        const auto size = ClaimedBmpSize({reinterpret_cast<const std::uint8_t*>(head.data()), head.size()});
        if (size) return ClaimedSize{size->Width, size->Height};
    }
    return std::nullopt;
}

}  // namespace tavrik
