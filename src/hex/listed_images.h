#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "display/geometry.h"
#include "hex/format.h"
#include "hex/reader.h"

namespace tavrik {

// One display image in a listing: 504 bytes at consecutive addresses.
struct ListedImage {
    std::uint32_t Address = 0;
    std::span<const std::uint8_t, kDisplayImageBytes> Bytes;

    std::uint64_t End() const { return std::uint64_t{Address} + kDisplayImageBytes; }
};

// True when the batch is a text image: one run of 8192 bytes within 64 KiB, from
// address 0 as the window writes it or from where --address put it.
bool IsTextImage(const HexBatch& batch);

// True when every run of data in the batch is whole images (a batch with no data is none).
bool HoldsWholeImages(const HexBatch& batch);

// The batch's images in address order, each run of data cut into images from its
// start. Raises Exception naming the first run that is not whole images.
std::vector<ListedImage> ImagesOf(const HexBatch& batch);

}  // namespace tavrik
