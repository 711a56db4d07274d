/*
 * Reads the width and height a picture's header claims, without decoding any pixels. ClaimedSizeOf
 * picks the reader by format name: PNG, GIF and WebP keep the size at fixed offsets, while JPEG
 * and AVIF are walked segment by segment or box by box. A head that is too short, or a format not
 * handled, gives no size.
 */
#include "picture_size.h"

#include <algorithm>
#include <span>

#include "toolkit/bmp.h"

namespace tavrik {
namespace {

// The bounds are the caller's to check. The cast keeps bytes from 0x80 up from turning negative
// where char is signed.
std::uint32_t Byte(std::string_view head, std::size_t at) { return static_cast<unsigned char>(head[at]); }

std::uint32_t BigEndian(std::string_view head, std::size_t at, int bytes) {
    std::uint32_t value = 0;
    for (int i = 0; i < bytes; ++i) value = value << 8 | Byte(head, at + static_cast<std::size_t>(i));
    return value;
}

// Runs from the last byte down, as that one weighs most: 90 01 gives 0x0190, or 400.
std::uint32_t LittleEndian(std::string_view head, std::size_t at, int bytes) {
    std::uint32_t value = 0;
    for (int i = bytes - 1; i >= 0; --i) value = value << 8 | Byte(head, at + static_cast<std::size_t>(i));
    return value;
}

// The first start-of-frame marker's size; the markers before it are skipped by their lengths.
std::optional<ClaimedSize> JpegSize(std::string_view head) {
    // Starts past the two-byte start-of-image marker. Nine bytes reach from a marker to the end of
    // a frame's width, the farthest byte read below.
    for (std::size_t at = 2; at + 9 <= head.size();) {
        if (Byte(head, at) != 0xFF) return std::nullopt;
        const std::uint32_t marker = Byte(head, at + 1);
        if (marker == 0xFF) {
            ++at;  // fill
            continue;
        }
        // C4, C8 and CC lie in the frame range but are not frames: Huffman tables, a reserved code
        // and arithmetic coding conditions.
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        // The height is stored before the width.
        if (frame) return ClaimedSize{BigEndian(head, at + 7, 2), BigEndian(head, at + 5, 2)};
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) {
            at += 2;  // no length
            continue;
        }
        // The length counts its own two bytes but not the marker's: a segment at 2 with length 16
        // leads to 20.
        at += 2 + BigEndian(head, at + 2, 2);
    }
    return std::nullopt;
}

std::optional<ClaimedSize> WebpSize(std::string_view head) {
    // The farthest byte read below is at 29.
    if (head.size() < 30) return std::nullopt;
    const std::string_view chunk = head.substr(12, 4);
    // Sides are stored less one, so 799 means 800.
    if (chunk == "VP8X") return ClaimedSize{LittleEndian(head, 24, 3) + 1, LittleEndian(head, 27, 3) + 1};
    if (chunk == "VP8L") {
        const std::uint32_t bits = LittleEndian(head, 21, 4);
        return ClaimedSize{(bits & 0x3FFF) + 1, ((bits >> 14) & 0x3FFF) + 1};
    }
    // The upper two bits of each field are a scaling hint, not size.
    if (chunk == "VP8 ") return ClaimedSize{LittleEndian(head, 26, 2) & 0x3FFF, LittleEndian(head, 28, 2) & 0x3FFF};
    return std::nullopt;
}

// The largest image spatial extent ("ispe") of the boxes meta, iprp and ipco
// hold: the primary picture, whose tiles and thumbnails are smaller.
std::optional<ClaimedSize> AvifSize(std::string_view boxes, int depth = 0) {
    std::optional<ClaimedSize> largest;
    for (std::size_t at = 0; at + 8 <= boxes.size();) {
        const std::size_t size = BigEndian(boxes, at, 4);
        const std::string_view type = boxes.substr(at + 4, 4);
        // A size includes the 8-byte header, so a smaller one counts as 8; 0 means the box runs to
        // the end.
        const std::size_t end = size == 0 ? boxes.size() : std::min(boxes.size(), at + std::max<std::size_t>(size, 8));
        const std::string_view body = boxes.substr(at + 8, end - at - 8);
        std::optional<ClaimedSize> found;
        if (type == "ispe" && body.size() >= 12) found = ClaimedSize{BigEndian(body, 4, 4), BigEndian(body, 8, 4)};
        // Depths 0, 1 and 2 fit meta, iprp and ipco, with ispe read at 3. Only meta has 4 bytes of
        // version and flags before its children.
        if (depth < 3 && (type == "meta" || type == "iprp" || type == "ipco"))
            found = AvifSize(body.substr(type == "meta" ? std::min<std::size_t>(4, body.size()) : 0), depth + 1);
        if (found && (!largest || found->Width * found->Height > largest->Width * largest->Height)) largest = found;
        if (size == 0) break;
        at = end;
    }
    return largest;
}

}  // namespace

std::optional<ClaimedSize> ClaimedSizeOf(std::string_view head, std::string_view format) {
    // The size follows the 8-byte signature and the first chunk's length and type, hence offset
    // 16.
    if (format == "PNG" && head.size() >= 24) return ClaimedSize{BigEndian(head, 16, 4), BigEndian(head, 20, 4)};
    if (format == "GIF" && head.size() >= 10) return ClaimedSize{LittleEndian(head, 6, 2), LittleEndian(head, 8, 2)};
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
