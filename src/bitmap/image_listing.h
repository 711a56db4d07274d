#pragma once

#include <cstddef>
#include <string>

#include "display/geometry.h"
#include "hex/format.h"
#include "state/unit7.h"
#include "toolkit/richedit.h"

namespace tavrik {

inline constexpr int kImageRecords = kDisplayImageBytes / kRecordBytes + 1;  // 31 of 16 bytes and one of 8
static_assert(kDisplayImageBytes % kRecordBytes == kShortRecordBytes);
// The characters of one image's records in the listing pane, line breaks included.
inline constexpr std::size_t kImageListingLength = std::size_t{kImageRecords - 1} * (kFullRecordTextLength + 2) +
                                                   (kFullRecordTextLength - 2 * (kRecordBytes - kShortRecordBytes)) + 2;
// The most images whose records and the end-of-file record fit the listing pane.
static_assert(kImagesPerListing == (TRichEdit::kInitialCapacity - (kEndOfFileRecord.size() + 2)) / kImageListingLength);

// Refuses more images than a listing holds, before any of them is read: the
// pane would fail at the first one past them, with nothing said of the limit.
void CheckImageCount(std::size_t count);

// Refuses, before anything changes, an image whose records would reach beyond
// the 16-bit addresses that a data record can carry.
void CheckImageFits(const Unit7& u);

// Appends ImageBuf[1..504] to the listing as 32 records at the current address.
void ListImage(Unit7& u, TRichEdit& listing);

// Closes the batch: the address counter back to 0 and the end-of-file record added.
void CloseImageListing(Unit7& u, TRichEdit& listing);

// Closes the batch and writes the whole listing to fileName.
void SaveImageListing(Unit7& u, TRichEdit& listing, const std::string& fileName);

}  // namespace tavrik
