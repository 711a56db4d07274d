#pragma once

#include <ostream>
#include <string>

#include "command/exit_status.h"
#include "picture/framing.h"

namespace tavrik {

struct PrepareRequest {
    std::string Picture;
    std::string Output;  // a .bmp
    PrepareChoices Choices;
    // --frames: a bitmap of every frame, NAME-01.bmp, NAME-02.bmp ... for an
    // Output of NAME.bmp, their names on standard output.
    bool EachFrame = false;
};

// NAME.bmp's bitmap of frame `n`, counted from 1: NAME-01.bmp, NAME-02.bmp ...
std::string FrameBitmapName(const std::string& output, int n);

// Reads the picture, frames it, turns it into dots and writes them as the
// bitmap that `tavrik-cli image` takes, or the bitmaps of its frames. Nothing
// is written unless the whole picture, every frame of it, was read. Returns
// the exit status; errors go to `err`, and so does the line that says which
// method was picked where the choices leave it to the picture.
ExitStatus PreparePicture(const std::string& executable, const PrepareRequest& request, std::ostream& err);

// `tavrik-prepare read`: the working picture of frame `frameNumber` of the
// picture, its transparent parts on `background`, read as prepare reads it,
// to standard output as EncodeWorkingPicture gives it, for a program that
// frames it itself.
ExitStatus WriteWorkingPicture(const std::string& executable, const std::string& picture, int frameNumber,
                               BackgroundTone background, std::ostream& err);

}  // namespace tavrik
