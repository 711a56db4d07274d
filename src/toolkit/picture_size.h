#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace tavrik {

// The first bytes of a picture a size is looked for in: a JPEG's frame header
// may follow a large thumbnail.
inline constexpr std::size_t kPictureProbeBytes = std::size_t{1} << 20;

struct ClaimedSize {
    std::int64_t Width = 0;
    std::int64_t Height = 0;
};

// The size the header of a picture of `format` (as PictureFormatOf names it:
// PNG, JPEG, GIF, WebP, AVIF or BMP, the formats a browser decodes) claims,
// read from the file's first bytes alone, so that a picture too large is
// refused before the browser decodes it: of an animation or a sequence its
// largest frame's, which a decoder may hold whatever the screen or canvas
// says. Nothing when `head` holds no such header.
std::optional<ClaimedSize> ClaimedSizeOf(std::string_view head, std::string_view format);

}  // namespace tavrik
