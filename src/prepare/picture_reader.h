#pragma once

#include <string>

#include "prepare/halftone.h"

namespace tavrik {

// How a picture of another shape is brought to the display's 84 x 48 dots.
enum class Framing {
    Fit,     // the whole picture, its shape kept, centred on white
    Fill,    // its shape kept, covering the display, the overhang cut off evenly
    Stretch  // its shape given up, width and height each to the display's
};

// Reads a picture in any format the imaging library knows (PNG, JPEG, GIF, WebP,
// TIFF, BMP of any depth, and more), framed to the display, as the lightness of
// each dot: the picture's own colours, transparent parts on white. The file is
// opened here and handed over as a descriptor, so its name is never read as
// the library's options. Raises EFOpenError for a file that cannot be opened,
// and Exception ("Cannot read the picture ...") for one that is no picture,
// or is damaged.
DotLightness ReadPictureLightness(const std::string& path, Framing framing);

}  // namespace tavrik
