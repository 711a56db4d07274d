/*
 * Sorts out what a batch read from a listing holds, by the number and length of its segments. The
 * two tests answer without raising, while ImagesOf does the cutting and raises on a segment whose
 * length does not divide evenly.
 */
#include "hex/listed_images.h"

#include <algorithm>

#include "toolkit/errors.h"

namespace tavrik {

bool IsTextImage(const HexBatch& batch) {
    // The size test comes first because front() needs a segment to exist.
    return batch.Segments.size() == 1 && batch.Segments.front().End() <= static_cast<std::uint64_t>(kAddressSpace) &&
           batch.Segments.front().Bytes.size() == static_cast<std::size_t>(kTextImageBytes);
}

bool HoldsWholeImages(const HexBatch& batch) {
    // With no segments all_of is true, so a batch without data passes.
    return std::all_of(batch.Segments.begin(), batch.Segments.end(),
                       [](const HexSegment& s) { return s.Bytes.size() % kDisplayImageBytes == 0; });
}

// The spans point into the batch's own vectors, so the batch must outlive the result and stay
// unchanged.
std::vector<ListedImage> ImagesOf(const HexBatch& batch) {
    std::vector<ListedImage> images;
    for (const HexSegment& segment : batch.Segments) {
        if (segment.Bytes.size() % kDisplayImageBytes != 0)
            throw Exception("the " + std::to_string(segment.Bytes.size()) + " bytes at " +
                            RangeText(segment.Start, segment.End()) + " are not whole images of " +
                            std::to_string(kDisplayImageBytes) + " bytes");
        // A segment of 1008 bytes at 0000 gives images at 0000 and 01F8.
        for (std::size_t at = 0; at < segment.Bytes.size(); at += kDisplayImageBytes)
            images.push_back(
                {segment.Start + static_cast<std::uint32_t>(at),
                 std::span<const std::uint8_t, kDisplayImageBytes>(segment.Bytes.data() + at, kDisplayImageBytes)});
    }
    return images;
}

}  // namespace tavrik
