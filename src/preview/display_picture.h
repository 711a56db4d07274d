#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "display/geometry.h"
#include "toolkit/bmp.h"

namespace tavrik {

// The 84 x 48 dots of the display, top row first; true where the image's bit is set.
class DotPicture {
public:
    bool At(int column, int row) const {
        return rows_[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
    }
    void Set(int column, int row, bool on) {
        rows_[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)] = on;
    }
    bool operator==(const DotPicture&) const = default;

private:
    std::array<std::bitset<kDisplayColumns>, kDisplayRows> rows_{};
};

// Byte c of bank b holds column c of dot rows 8b to 8b + 7, bit 0 on top.
DotPicture PictureOfImage(std::span<const std::uint8_t, kDisplayImageBytes> image);
std::array<std::uint8_t, kDisplayImageBytes> ImageOfPicture(const DotPicture& picture);

// The dots a bitmap should give: for a one-bit bitmap the pixels' bit values;
// for any other, a set bit where the pixel is light, as white has bit 1 in the
// usual palette of a monochrome bitmap.
// `Note` says when the bits cannot be what tavrik reads from the file.
struct SourceDots {
    DotPicture Picture;  // the bits, as the listing should hold them
    DotPicture Looks;    // the source as a picture viewer shows it: set where a pixel is dark
    std::string Note;
    // A one-bit source whose palette makes its dark pixels clear bits and its
    // light ones set bits: the display, where a set bit is a dark dot, shows it
    // inverted even where every bit matches.
    bool ShownInverted = false;
};
// Raises Exception when the bitmap is not 84 x 48.
SourceDots DotsOfBitmap(const Bitmap& bitmap);

// SourceDots::ShownInverted of a bitmap of any size, worked out from its
// palette alone.
bool PaletteShowsInverted(const Bitmap& bitmap);

struct Comparison {
    int Differing = 0;  // of 4032 dots
    int FirstColumn = -1, FirstRow = -1;
    DotPicture Differences;
    std::string Likely;  // what the difference looks like ("inverted", "mirrored left to right" ...), if clear
};
Comparison Compare(const DotPicture& listing, const DotPicture& source);

}  // namespace tavrik
