#pragma once

#include <string>

#include "picture/framing.h"
#include "toolkit/errors.h"

namespace tavrik {

// Reads a PNG, JPEG, GIF, WebP, TIFF, HEIF/AVIF or BMP picture (of any depth),
// framed to the display, as the lightness of each dot: the picture's own
// colours, transparent parts on white. The file is opened here and handed
// over as a descriptor, so its name is never read as the library's options.
// Its header is read first, and a picture whose decoding would pass the
// limits of picture_limits.h is refused before a pixel is decoded. Raises
// EFOpenError for a file that cannot be opened, and PictureError for one that
// is no picture read here, is damaged or too large. The same bytes give the
// same answer on any machine.
DotLightness ReadPictureLightness(const std::string& path, Framing framing);

// "Cannot read the picture "PATH": WHY"
Exception PictureError(const std::string& path, const std::string& why);

}  // namespace tavrik
