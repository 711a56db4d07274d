#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "command/exit_status.h"

namespace tavrik {

struct PreviewRequest {
    std::string Listing;
    std::string Png;                // empty: draw in the terminal
    int Batch = 0;                  // 1-based; 0 for every batch
    std::vector<std::string> From;  // one source bitmap per image shown, in order
    int Scale = 8;                  // PNG pixels per dot
    bool Transliterate = false;     // compare with the text with its letters' marks taken off
};

// `tavrik-cli preview`: every image of the listing as the display will show it,
// in the terminal or as a PNG, beside its source when one is given. Exits 0
// when every image is shown and matches its source, 1 otherwise.
ExitStatus PreviewListing(const std::string& executable, const PreviewRequest& request, std::ostream& out,
                          std::ostream& err);

}  // namespace tavrik
