#pragma once

#include <cstdint>
#include <string>

namespace tavrik {

// "Cannot read the picture "PATH": WHY", the refusal of every picture.
std::string PictureErrorText(const std::string& path, const std::string& why);

// Why a BMP of `width` x `height` pixels is more than the window's decoder
// takes; empty when it is not.
std::string WhyBmpTooLarge(std::int64_t width, std::int64_t height);

// What a picture's header says it holds, before any pixel is decoded.
struct PictureClaim {
    std::string Format;  // as the refusal names it: "PNG", "progressive JPEG" ...
    std::int64_t Width = 0;
    std::int64_t Height = 0;
    int Bands = 1;           // samples a pixel
    int BytesPerSample = 1;  // 1 for 8-bit samples, 2 for 16-bit, 4 for 32-bit
    // What a pixel costs when the whole picture is held in memory at once; 0
    // when it is decoded a few rows at a time. Held whole: GIF (an RGBA
    // canvas), HEIF (its planes, then their colours), interlaced PNG, and
    // progressive JPEG (its coefficients, 2 bytes a sample, until the last scan).
    double HeldBytesPerPixel = 0;
    // The loader decodes at 1/Shrink of the width and height (JPEG: 8).
    int Shrink = 1;
    // How many frames of this size one reading decodes, one after another: an
    // animation's frame N is drawn over the N - 1 before it, and --frames
    // decodes them all. Held whole, a frame's memory is used again by the next.
    int Frames = 1;
    // The processor's work a pixel costs, in units of about 3.2 ns here (what
    // inflating a byte of PNG costs): of each decoded pixel, and of each pixel
    // of the file where the loader decodes them all before it shrinks (a
    // JPEG's coefficients, a WebP's pixels).
    double WorkPerPixel = 1;
    double WorkPerFilePixel = 0;
};

// What reading a picture may cost by its header, in those units: about 3.2 s
// here, a third of the backstop below, so that a picture the header lets
// through is read on a machine three times as slow or as loaded, and the same
// bytes get the same answer (26700 x 26700 of 8-bit grey).
inline constexpr double kMaxReadingWork = 1e9;
inline constexpr double kSecondsPerWork = 3.2e-9;

// What the decoded samples may come to, a few rows at a time, whatever they
// cost to make: the memory and the passes of libvips' strips, which the work
// above does not count.
inline constexpr std::int64_t kMaxDecodedBytes = std::int64_t{1} << 30;
// What a picture decoded whole may hold at once, so that the whole reading
// stays within kMaxReadingMemory.
inline constexpr std::int64_t kMaxHeldBytes = std::int64_t{160} << 20;
// The backstops for what no header tells: the memory the reading may use in
// all, and the processor time it may take.
inline constexpr std::int64_t kMaxReadingMemory = std::int64_t{256} << 20;
inline constexpr int kMaxReadingSeconds = 10;

// Why the picture is too large to read, naming its size and the limit it
// passes ("it is 65535 x 65535 pixels: a GIF is decoded whole, 16 GiB, and a
// picture may hold at most 160 MiB at once"); empty when it is within them.
std::string WhyTooLarge(const PictureClaim& claim);

// The bytes of samples the claim comes to, decoded a few rows at a time.
double DecodedBytes(const PictureClaim& claim);

// The work the claim comes to, in the units of PictureClaim::WorkPerPixel.
double ReadingWork(const PictureClaim& claim);

// Why reading the picture would take longer than a picture may by its header
// ("it is 23170 x 23170 pixels of 1 16-bit sample, about 12 s of processor
// time to read, and a picture may take at most 3.2 s"); empty when it would
// not. Checked after WhyTooLarge.
std::string WhyTooSlow(const PictureClaim& claim);

// Why pages of different sizes, each within the limits, are too much to read
// in one run, `bytes` and `work` in all; empty when they are not.
std::string WhyTooLargeInAll(int pages, double bytes, double work);

// A GIF or WebP is read by a loader that holds the whole file in memory (mapped):
// what its file may come to, whatever it holds besides its frames (comments),
// so that no file's size can raise the memory a reading takes past its bounds.
inline constexpr std::int64_t kMaxWholeFileBytes = std::int64_t{64} << 20;

// Why the file of `format`, `bytes` long, is too large for a loader that holds
// it whole ("it is 1 GiB, and a GIF file, which its loader holds whole, may be at
// most 64 MiB"); empty when it is not.
std::string WhyFileTooLarge(const std::string& format, std::int64_t bytes);

// Why a reading stopped at the backstops.
std::string NeedsTooMuchMemory();  // "it needs more than 256 MiB of memory to be read"
std::string TakesTooLong();        // "it takes more than 10 s of processor time to be read"

// A size in bytes for people: "16 GiB", "6.7 GiB", "160 MiB".
std::string ByteSize(double bytes);

}  // namespace tavrik
