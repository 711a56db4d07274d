#pragma once

#include <ostream>
#include <string>

#include "command/exit_status.h"
#include "picture/halftone.h"
#include "prepare/picture_reader.h"

namespace tavrik {

struct PrepareRequest {
    std::string Picture;
    std::string Output;  // a .bmp
    Framing Frame = Framing::Fit;
    HalftoneOptions Halftone;
};

// Reads the picture, frames it, turns it into dots and writes them as the
// bitmap that `tavrik-cli image` takes. Nothing is written unless the whole
// picture was read. Returns the exit status; errors go to `err`.
ExitStatus PreparePicture(const std::string& executable, const PrepareRequest& request, std::ostream& err);

}  // namespace tavrik
