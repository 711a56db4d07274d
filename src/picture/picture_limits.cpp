/*
 * Weighs what a picture's header claims against fixed limits and words the refusals. The checks
 * return the reason as text, or an empty string when the limit is kept, so a caller tests for
 * emptiness. Sizes and work are computed as doubles, because claimed dimensions can multiply past
 * 64 bits. The messages print the same constants that the checks compare with, through ByteSize
 * and Seconds, so they follow a changed limit.
 */
#include "picture/picture_limits.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "display/geometry.h"
#include "toolkit/bmp.h"

namespace tavrik {

// Gives "256 MiB" for 2^28 bytes, "1.5 GiB" for one and a half GiB and "11 GiB" for 10.7. Anything
// under 1 GiB is told in MiB, however small. The test for many units comes first, so the cast to
// long long is made just for values below 10.
std::string ByteSize(double bytes) {
    constexpr double kMiB = 1 << 20;
    constexpr double kGiB = 1 << 30;
    const bool giga = bytes >= kGiB;
    const double units = bytes / (giga ? kGiB : kMiB);
    char text[32];
    // Whole units when they are whole or many, else one decimal.
    if (units >= 10 || units == static_cast<double>(static_cast<long long>(units)))
        std::snprintf(text, sizeof text, "%.0f %s", units, giga ? "GiB" : "MiB");
    else
        std::snprintf(text, sizeof text, "%.1f %s", units, giga ? "GiB" : "MiB");
    return text;
}

std::string NeedsTooMuchMemory() {
    return "it needs more than " + ByteSize(static_cast<double>(kMaxReadingMemory)) + " of memory to be read";
}

std::string TakesTooLong() {
    return "it takes more than " + std::to_string(kMaxReadingSeconds) + " s of processor time to be read";
}

double DecodedBytes(const PictureClaim& claim) {
    // In floating point: a header may claim 2^31 x 2^31 pixels of 8 bytes.
    const double pixels = static_cast<double>(claim.Width) * static_cast<double>(claim.Height);
    // Shrink counts twice, once for each side: 8000 x 6000 pixels of three 8-bit samples at a
    // Shrink of 8 come to 144,000,000 / 64 = 2,250,000 bytes.
    return pixels * claim.Bands * claim.BytesPerSample * claim.Frames /
           (static_cast<double>(claim.Shrink) * claim.Shrink);
}

std::string WhyTooLarge(const PictureClaim& claim) {
    const double pixels = static_cast<double>(claim.Width) * static_cast<double>(claim.Height);
    const std::string size = "it is " + std::to_string(claim.Width) + " x " + std::to_string(claim.Height) + " pixels";
    // Comes to 0 for a format decoded a few rows at a time, which therefore passes this check and
    // is judged by its decoded bytes alone.
    const double held = pixels * claim.HeldBytesPerPixel;
    if (held > static_cast<double>(kMaxHeldBytes))
        return size + ": " + claim.Format + " pictures are decoded whole, this one into " + ByteSize(held) +
               ", and a picture may hold at most " + ByteSize(static_cast<double>(kMaxHeldBytes)) + " at once";
    const double decoded = DecodedBytes(claim);
    if (decoded > static_cast<double>(kMaxDecodedBytes)) {
        // The 6 skips the "it is " that `size` begins with, giving "it is 3 frames of 800 x 600
        // pixels"; the two must be changed together.
        const std::string frames =
            claim.Frames == 1 ? size : "it is " + std::to_string(claim.Frames) + " frames of " + size.substr(6);
        return frames + " of " + std::to_string(claim.Bands) + " " + std::to_string(8 * claim.BytesPerSample) + "-bit" +
               (claim.Bands == 1 ? " sample" : " samples") + ", " + ByteSize(decoded) +
               " to decode, and a picture may have at most " + ByteSize(static_cast<double>(kMaxDecodedBytes)) +
               " decoded";
    }
    return {};
}

// Work on the file's pixels is charged at full size and work on decoded pixels after shrinking.
// With rates of 3 and 2 and a Shrink of 8, a pixel of the file costs 3 + 2/64 units.
double ReadingWork(const PictureClaim& claim) {
    const double pixels = static_cast<double>(claim.Width) * static_cast<double>(claim.Height) * claim.Frames;
    return pixels * (claim.WorkPerFilePixel + claim.WorkPerPixel / (static_cast<double>(claim.Shrink) * claim.Shrink));
}

namespace {

// Rounded up below 10 s, so that what passes the limit never reads as the limit itself.
std::string Seconds(double work) {
    char text[32];
    // Work of 1.01e9 units is 3.232 s and reads "3.3 s", against a limit of "3.2 s". The tiny
    // amount taken off before rounding up keeps a floating-point excess from turning an exact 3.2
    // into 3.3. From 10 s on the nearest whole second is given.
    const double seconds = work * kSecondsPerWork;
    if (seconds < 10)
        std::snprintf(text, sizeof text, "%.1f s", std::ceil(seconds * 10 - 1e-9) / 10);
    else
        std::snprintf(text, sizeof text, "%.0f s", seconds);
    return text;
}

std::string TooSlowEnding() {
    return " of processor time to read, and a picture may take at most " + Seconds(kMaxReadingWork);
}

}  // namespace

std::string WhyTooSlow(const PictureClaim& claim) {
    const double work = ReadingWork(claim);
    // Work exactly at the limit is still accepted, as with the byte limits above.
    if (work <= kMaxReadingWork) return {};
    const std::string size = std::to_string(claim.Width) + " x " + std::to_string(claim.Height) + " pixels";
    return "it is " + (claim.Frames == 1 ? size : std::to_string(claim.Frames) + " frames of " + size) + " of " +
           std::to_string(claim.Bands) + " " + std::to_string(8 * claim.BytesPerSample) + "-bit" +
           (claim.Bands == 1 ? " sample" : " samples") + ", about " + Seconds(work) + TooSlowEnding();
}

// Takes totals the caller has already summed over the pages. When both limits are passed, the
// decoded size is the reason given.
std::string WhyTooLargeInAll(int pages, double bytes, double work) {
    const std::string all = "its " + std::to_string(pages) + " pages come to ";
    if (bytes > static_cast<double>(kMaxDecodedBytes))
        return all + ByteSize(bytes) + " to decode, and a picture may have at most " +
               ByteSize(static_cast<double>(kMaxDecodedBytes)) + " decoded";
    if (work > kMaxReadingWork) return all + "about " + Seconds(work) + TooSlowEnding();
    return {};
}

std::string PictureErrorText(const std::string& path, const std::string& why) {
    return "Cannot read the picture \"" + path + "\": " + why;
}

std::string WhyFileTooLarge(const std::string& format, std::int64_t bytes) {
    // Exactly 64 MiB, 67,108,864 bytes, still passes.
    if (bytes <= kMaxWholeFileBytes) return {};
    return "it is " + ByteSize(static_cast<double>(bytes)) + ", and a " + format +
           " file, which its loader holds whole, may be at most " + ByteSize(static_cast<double>(kMaxWholeFileBytes));
}

std::string WhyBmpTooLarge(std::int64_t width, std::int64_t height) {
    // Just the pixel count is judged, not either side, which is why the message allows other
    // shapes besides the one it names.
    if (width * height <= kMaxBmpPixels) return {};
    return "it is " + std::to_string(width) + " x " + std::to_string(height) + " pixels, and a BMP may have at most " +
           std::to_string(kMaxBmpWidthShown) + " x " + std::to_string(kMaxBmpHeightShown) +
           " pixels, or as many in another shape";
}

}  // namespace tavrik
