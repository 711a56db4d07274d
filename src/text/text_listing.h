#pragma once

#include <string>

#include "display/geometry.h"
#include "hex/format.h"
#include "state/unit7.h"
#include "toolkit/richedit.h"

namespace tavrik {

inline constexpr int kTextRecords = kTextImageBytes / kRecordBytes;  // 512, at 0000 to 1FF0

// Rebuilds the listing as the 8192-code image of the source pane's text: 512
// records and the end-of-file record, at addresses 0000 to 1FFF.
void BuildTextListing(Unit7& u, TRichEdit& source, TRichEdit& listing);

// Builds the listing and writes it to fileName, then resets the scan. The
// earlier file is replaced only by a complete new one; after a failed write the
// state stays as the listing left it.
void SaveTextListing(Unit7& u, TRichEdit& source, TRichEdit& listing, const std::string& fileName);

}  // namespace tavrik
