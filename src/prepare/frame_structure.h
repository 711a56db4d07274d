#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tavrik {

// What the structure of a GIF or TIFF says of its frames or pages, walked
// from block to block without decoding a pixel: how many it holds, counted
// to the end whatever a decoder stops at, and which one is cut, where the file
// ends inside one. libvips counts at most 4097 frames of a GIF, draws a frame
// cut short as if it were whole, and takes a TIFF whose next page lies past
// its end for one of fewer pages.
struct FrameStructure {
    int Frames = 0;    // at most kMostFrames + 1: "more than kMostFrames"
    int CutFrame = 0;  // the frame or page (from 1) the file ends inside; 0 when every one is whole
};

// The structure of the file open at `fd`, of `format` ("GIF" or "TIFF", as
// PictureFormatOf names it); nullopt for any other format, or a file whose
// structure is not walked to the end here (libvips' own checks then decide).
// A file cut only after its last frame (its trailer, a comment) is whole. The
// file is read in pieces, so that its size costs no memory.
std::optional<FrameStructure> FrameStructureOf(int fd, std::string_view format);

// "it is cut short inside frame 2" (of a GIF) or "... inside page 2" (TIFF).
std::string CutShort(std::string_view format, int frame);

}  // namespace tavrik
