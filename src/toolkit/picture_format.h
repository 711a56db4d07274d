#pragma once

#include <string_view>

namespace tavrik {

// The format a file's first bytes say it is in ("PNG", "JPEG", "GIF", "WebP",
// "TIFF", "HEIF", "AVIF", "BMP", "PDF", "SVG"), or empty when they name none
// of these. By its signature alone: a file that begins as a PNG may still be
// damaged further on. `head` is the file's first bytes, 1 KiB or what it has.
std::string_view PictureFormatOf(std::string_view head);

// As many first bytes as PictureFormatOf looks at.
inline constexpr std::size_t kPictureHeadBytes = 1024;

}  // namespace tavrik
