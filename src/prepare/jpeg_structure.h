#pragma once

#include <string>

namespace tavrik {

// Whether the JPEG open at `fd` holds all of its picture and lacks only its
// end marker (EOI), in part or whole: every scan's compressed data is whole,
// and together the scans carry every component (and, in a progressive JPEG,
// every coefficient to its last bit). libjpeg takes the missing marker for a
// cut file, which such a file is not. Raises Exception (CutInsideItsData)
// when the file ends inside its compressed data, or after a scan that others
// should follow. False for a file with its end marker, and for one cut inside
// a header segment, which libvips refuses on its own.
//
// The file is walked from marker to marker, in pieces, so that its size costs
// no memory; only a file without its end marker is decoded here too, by
// libjpeg, with the marker put back, to see that its last scan is whole.
bool OnlyEndMarkerCut(int fd);

// "it is cut short inside its compressed data"
std::string CutInsideItsData();

}  // namespace tavrik
