#pragma once

#include <string>
#include <string_view>

namespace tavrik {

// Replaces the file at `path` with exactly `bytes`, so that a failure at any point
// leaves an earlier file byte for byte as it was: the bytes go to a temporary file
// in the same folder, which is synced and then renamed over the target.
//
// Raises EFCreateError ("Cannot create file ...") when the target may not be
// created or replaced, and EOutOfResources ("Failed to Save Stream") when writing
// the new content fails.
void ReplaceFile(const std::string& path, std::string_view bytes);

}  // namespace tavrik
