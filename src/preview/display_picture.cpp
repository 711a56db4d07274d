/*
 * Turns the display's byte image and a bitmap's pixels into DotPictures, packs a DotPicture back
 * into bytes, and tells how two of them differ. PictureOfImage and ImageOfPicture undo each other
 * because both take the byte from ImageIndex and the bit from the row within the bank. Compare
 * counts the differing dots and, only when there are some, has Explain try inversion, then
 * mirrorings, then small shifts.
 */
#include "preview/display_picture.h"

#include <algorithm>
#include <cstdlib>
#include <functional>

#include "toolkit/errors.h"

namespace tavrik {
namespace {

// Banks lie one after the other, 84 bytes each: column 10 of row 17 is in bank 2, at byte 2 * 84 +
// 10 = 178, and callers take bit 17 % 8 = 1 of it.
std::size_t ImageIndex(int column, int row) {
    return std::size_t{kDisplayColumns} * static_cast<std::size_t>(row / kBankRows) + static_cast<std::size_t>(column);
}

// Rec. 601 luma; at least half of full scale counts as light.
bool IsLight(std::uint32_t argb) {
    // The alpha byte is ignored. The weights add up to 1000, so grey 128 gives exactly 128000 and
    // is light, grey 127 is dark, and pure red, 299 * 255 = 76245, is dark too.
    const unsigned r = argb >> 16 & 0xFF, g = argb >> 8 & 0xFF, b = argb & 0xFF;
    return 299 * r + 587 * g + 114 * b >= 128 * 1000;
}

using Transform = std::function<bool(const DotPicture&, int, int)>;

// `dotAt` gets a place in the result and fetches the source's dot for it, so a transform is
// written from target back to source.
DotPicture Apply(const DotPicture& source, const Transform& dotAt) {
    DotPicture out;
    for (int r = 0; r < kDisplayRows; ++r)
        for (int c = 0; c < kDisplayColumns; ++c) out.Set(c, r, dotAt(source, c, r));
    return out;
}

std::string Plural(int n, const char* one, const char* many) { return std::to_string(n) + " " + (n == 1 ? one : many); }

// A shift is claimed only where the overlapping part is not all one colour,
// since a blank area matches at any offset.
std::string FindShift(const DotPicture& listing, const DotPicture& source) {
    constexpr int kMax = 8;
    // Nearer shifts come first, by |dx| + |dy|, so a repeating pattern that fits several is
    // reported with the smallest.
    for (int distance = 1; distance <= 2 * kMax; ++distance)
        for (int dy = -kMax; dy <= kMax; ++dy)
            for (int dx = -kMax; dx <= kMax; ++dx) {
                if (std::abs(dx) + std::abs(dy) != distance) continue;
                bool same = true, seenSet = false, seenClear = false;
                for (int r = 0; r < kDisplayRows && same; ++r)
                    for (int c = 0; c < kDisplayColumns && same; ++c) {
                        const int sc = c - dx, sr = r - dy;
                        // Dots that would come from outside the source are not compared, since
                        // nothing tells what a shift brings in at the edge.
                        if (sc < 0 || sr < 0 || sc >= kDisplayColumns || sr >= kDisplayRows) continue;
                        const bool dot = source.At(sc, sr);
                        same = listing.At(c, r) == dot;
                        (dot ? seenSet : seenClear) = true;
                    }
                if (!same || !seenSet || !seenClear) continue;
                std::string what = "shifted";
                // dx and dy say how far the listing's picture moved from the source's: dx = 2, dy
                // = -1 gives "shifted 2 dots right and 1 dot up".
                if (dx != 0) what += " " + Plural(std::abs(dx), "dot", "dots") + (dx > 0 ? " right" : " left");
                if (dx != 0 && dy != 0) what += " and";
                if (dy != 0) what += " " + Plural(std::abs(dy), "dot", "dots") + (dy > 0 ? " down" : " up");
                return what;
            }
    return {};
}

// Needs pictures that differ: for equal ones, a symmetric picture would match a mirroring and be
// explained wrongly. Empty when neither a shape nor a shift accounts for the listing.
std::string Explain(const DotPicture& listing, const DotPicture& source, int differing) {
    if (differing == kDisplayDots) return "inverted: every dot is set where the source's is clear";
    struct Shape {
        const char* name;
        Transform dotAt;
    };
    const Shape shapes[] = {
        {"mirrored left to right", [](const DotPicture& s, int c, int r) { return s.At(kDisplayColumns - 1 - c, r); }},
        {"upside down", [](const DotPicture& s, int c, int r) { return s.At(c, kDisplayRows - 1 - r); }},
        {"turned half round",
         [](const DotPicture& s, int c, int r) { return s.At(kDisplayColumns - 1 - c, kDisplayRows - 1 - r); }},
        {"upside down within every bank: bit 7 of each column byte on top",
         [](const DotPicture& s, int c, int r) { return s.At(c, r / 8 * 8 + 7 - r % 8); }},
    };
    for (const Shape& shape : shapes)
        if (Apply(source, shape.dotAt) == listing) return shape.name;
    return FindShift(listing, source);
}

}  // namespace

DotPicture PictureOfImage(std::span<const std::uint8_t, kDisplayImageBytes> image) {
    DotPicture picture;
    for (int r = 0; r < kDisplayRows; ++r)
        for (int c = 0; c < kDisplayColumns; ++c) picture.Set(c, r, (image[ImageIndex(c, r)] >> (r % 8) & 1) != 0);
    return picture;
}

std::array<std::uint8_t, kDisplayImageBytes> ImageOfPicture(const DotPicture& picture) {
    std::array<std::uint8_t, kDisplayImageBytes> image{};
    for (int r = 0; r < kDisplayRows; ++r)
        for (int c = 0; c < kDisplayColumns; ++c)
            if (picture.At(c, r)) image[ImageIndex(c, r)] |= static_cast<std::uint8_t>(1u << (r % 8));
    return image;
}

SourceDots DotsOfBitmap(const Bitmap& bitmap) {
    // The size is checked first because the loops below index Bits and Pixels as 84 x 48.
    if (bitmap.Width != kDisplayColumns || bitmap.Height != kDisplayRows)
        throw Exception("the source is " + std::to_string(bitmap.Width) + " x " + std::to_string(bitmap.Height) +
                        " pixels, the display " + std::to_string(kDisplayColumns) + " x " +
                        std::to_string(kDisplayRows));
    SourceDots out;
    const bool oneBit = !bitmap.Bits.empty();
    if (!oneBit)
        out.Note = "it has " + std::to_string(bitmap.BitCount) +
                   " bits per pixel, and tavrik reads every bitmap as one bit per pixel: save it as an "
                   "84 x 48 one-bit bitmap first";
    for (int r = 0; r < kDisplayRows; ++r)
        for (int c = 0; c < kDisplayColumns; ++c) {
            const std::size_t at = static_cast<std::size_t>(r) * kDisplayColumns + static_cast<std::size_t>(c);
            const bool light = IsLight(bitmap.Pixels[at]);
            // The two pictures can be opposites: a white pixel with bit 1 is set in Picture but
            // clear in Looks.
            out.Picture.Set(c, r, oneBit ? bitmap.Bits[at] != 0 : light);
            out.Looks.Set(c, r, !light);
        }
    out.ShownInverted = PaletteShowsInverted(bitmap);
    return out;
}

bool PaletteShowsInverted(const Bitmap& bitmap) {
    // Without this return, a bitmap with no bit values would find nothing to test in the loop and
    // count as inverted.
    if (bitmap.Bits.empty()) return false;
    // Every pixel of a bit value has its palette entry's colour, so the first
    // one tells; a value no pixel has tells nothing: a blank picture on a dark
    // entry 0 is inverted too. Both entries of one colour over both values is
    // neither way round.
    for (const std::uint8_t value : {std::uint8_t{0}, std::uint8_t{1}}) {
        const auto first = std::find(bitmap.Bits.begin(), bitmap.Bits.end(), value);
        if (first == bitmap.Bits.end()) continue;
        const bool light = IsLight(bitmap.Pixels[static_cast<std::size_t>(first - bitmap.Bits.begin())]);
        if (light != (value == 1)) return false;  // a dark set bit or a light clear one
    }
    return true;
}

Comparison Compare(const DotPicture& listing, const DotPicture& source) {
    Comparison out;
    for (int r = 0; r < kDisplayRows; ++r)
        for (int c = 0; c < kDisplayColumns; ++c) {
            if (listing.At(c, r) == source.At(c, r)) continue;
            // The scan goes row by row, so this is the leftmost difference of the topmost
            // differing row.
            if (out.Differing++ == 0) out.FirstColumn = c, out.FirstRow = r;
            out.Differences.Set(c, r, true);
        }
    if (out.Differing > 0) out.Likely = Explain(listing, source, out.Differing);
    return out;
}

}  // namespace tavrik
