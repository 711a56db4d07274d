#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tavrik {

// A picture as the lightness of each pixel, 0 black to 255 white, top row
// first: the picture's colours taken to grey with transparent parts on white.
struct GreyPicture {
    int Width = 0;
    int Height = 0;
    std::vector<std::uint8_t> Pixels;  // Width * Height

    std::uint8_t At(int x, int y) const {
        return Pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(Width) + static_cast<std::size_t>(x)];
    }
};

// A picture is read once, shrunk to at most this many pixels with its shape
// kept; every framing, zoom and halftone is then worked from that. Enough for
// a pixel a dot at a tenfold zoom of a 4:3 photo, and cheap to redraw.
inline constexpr std::int64_t kWorkingPixels = std::int64_t{1} << 20;

// More frames or pages than any file is taken to hold.
inline constexpr int kMostFrames = 100000;

// What shows through a picture's transparent parts and around it.
enum class BackgroundTone { White, Black };

struct PixelSize {
    int Width = 0;
    int Height = 0;
};

// The size a picture of `width` x `height` pixels is worked at: itself when
// it has at most kWorkingPixels, else shrunk to at most that many, each side
// at least one pixel.
PixelSize WorkingSize(int width, int height);

// One frame of a picture as it is worked from, with how many frames (of an
// animation) or pages (of a document) the file holds. Where the picture was
// shrunk, Darkest holds it shrunk again keeping the darkest pixel of each
// area, so that thin dark lines survive; else it is empty.
struct WorkingPicture {
    GreyPicture Picture;
    GreyPicture Darkest;
    int Frames = 1;
};

// The working picture of `full` (a frame as decoded, at any size): itself
// when it has at most kWorkingPixels, else shrunk to WorkingSize, each pixel
// the mean of the area it covers, and in Darkest its darkest pixel.
WorkingPicture WorkingPictureOf(GreyPicture full, int frames);

// Fills `rows` with `count` rows of the picture from row `first` down, top
// row first.
using RowBand = std::function<void(int first, int count, std::uint8_t* rows)>;

// WorkingPictureOf a `width` x `height` frame that `band` hands over a few
// rows at a time, from the top, so that a large frame is never held whole.
WorkingPicture WorkingPictureFrom(int width, int height, int frames, const RowBand& band);

// The bytes that carry a working picture from one program to another: "TVGP",
// then its width, height, frame count and whether Darkest follows as 32-bit
// little-endian numbers, then its pixels, then Darkest's. DecodeWorkingPicture
// raises Exception on anything else, a picture larger than kWorkingPixels
// among it.
std::string EncodeWorkingPicture(const WorkingPicture& picture);
WorkingPicture DecodeWorkingPicture(std::string_view bytes);

inline constexpr std::size_t kWorkingPictureHeaderBytes = 20;
// The most bytes EncodeWorkingPicture gives: a reader of them need take no more.
inline constexpr std::size_t kMaxEncodedWorkingPicture =
    kWorkingPictureHeaderBytes + 2 * static_cast<std::size_t>(kWorkingPixels);

}  // namespace tavrik
