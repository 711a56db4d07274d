#pragma once

#include <functional>
#include <string>

#include "picture/framing.h"
#include "toolkit/errors.h"

namespace tavrik {

// Reads frame `frameNumber` (from 1) of a PNG, JPEG, GIF, WebP, TIFF,
// HEIF/AVIF or BMP picture (of any depth) as its working picture: the
// picture's own colours as grey, transparent parts on `background`, turned as its
// file says. The file is opened here and handed over as a descriptor, so its
// name is never read as the library's options. Its header is read first, and
// a picture whose decoding would pass the limits of picture_limits.h is refused before a pixel is decoded, as is a
// frame the file does not hold. A large picture is never held whole: its rows are shrunk to the working picture as they
// are decoded. Raises EFOpenError for a file that cannot be opened, and PictureError for one that is no picture read
// here, is damaged or too large. The same bytes give the same answer on any machine.
WorkingPicture ReadWorkingPicture(const std::string& path, int frameNumber,
                                  BackgroundTone background = BackgroundTone::White);

// How many frames or pages the picture holds, from its header and structure
// alone, before a pixel is decoded; a GIF's true count, though libvips reads
// at most 4097 of them. Raises as ReadWorkingPicture does for a file it refuses
// from those (cut short, damaged, no picture read here).
int CountFrames(int fd, const std::string& path);

// Every one of the `frames` frames that CountFrames gave, in order, each as
// ReadWorkingPicture gives it, handed to `take` as it is decoded: an
// animation is decoded once from the first frame to the last, so that the
// cost is each frame's once, and what all of them come to is checked against
// the limits of picture_limits.h before the first is decoded.
void ReadEachFrame(int fd, const std::string& path, int frames, BackgroundTone background,
                   const std::function<void(const WorkingPicture&)>& take);

// The same, of the picture open at `fd` (read from its start), which `path`
// names in its refusals; CountFrames and ReadEachFrame read it so too.
WorkingPicture ReadWorkingPicture(int fd, const std::string& path, int frameNumber, BackgroundTone background);

// Starts the imaging library and loads every module that a picture beginning
// as the one open at `fd` may need, judged by its first bytes alone, so that
// reading it then opens no file; no module is loaded after this.
void LoadDecoders(int fd);

// "Cannot read the picture "PATH": WHY"
Exception PictureError(const std::string& path, const std::string& why);

}  // namespace tavrik
