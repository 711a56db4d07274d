#pragma once

#include <string>

#include "picture/framing.h"

namespace tavrik {

// The program that reads pictures, found where tavrik-cli finds it: the
// first of PrepareProgramPlaces that is there. Raises Exception when none is.
std::string FoundPrepareProgram();

// Runs `program read PICTURE [--frame N] [--background black]` as a child process, no shell
// between, and decodes the working picture it writes. The event loop runs
// meanwhile, so that the windows stay responsive. Its output is taken up to
// the largest working picture and its errors up to a few lines, no further.
// Raises Exception with the reader's own words (the first line of its
// errors) when it fails, with DecodeWorkingPicture's when its answer is
// damaged, and with what became of it when it cannot be run or says nothing.
WorkingPicture ReadWorkingPicture(const std::string& program, const std::string& picture, int frame,
                                  BackgroundTone background = BackgroundTone::White);

// How long a reader may take before it is stopped: tavrik-prepare bounds its
// own processor time, this bounds a reader that hangs.
inline constexpr int kReadingSeconds = 60;

}  // namespace tavrik
