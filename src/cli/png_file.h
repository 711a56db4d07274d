#pragma once

#include <string>

#include "preview/dot_raster.h"

namespace tavrik {

// Writes the picture as an RGB PNG, replacing `path` only with a complete file,
// or to standard output for "-". Raises Exception when libpng cannot encode
// it, and the errors of WriteOutput.
void WritePng(const std::string& path, const RgbImage& image);

}  // namespace tavrik
