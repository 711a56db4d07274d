#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace tavrik {

// Replaces the file at `path` with exactly `bytes`, so that a failure at any point
// leaves an earlier file byte for byte as it was: the bytes go to a new file in
// the same folder, unnamed where the file system allows, which is synced and
// then renamed over the target. A symbolic link stays and the file it names is
// written, created if it is missing. The replaced file's mode is kept, and its
// owner and group as far as the process may set them.
//
// Raises EFCreateError ("Cannot create file ...") when the target may not be
// created or replaced, and EOutOfResources ("Failed to Save Stream") when writing
// the new content fails; either way the target holds its earlier bytes. Once the
// new file is in place nothing raises: a folder that cannot be synced is a
// warning (see Warn).
void ReplaceFile(const std::string& path, std::string_view bytes);

// The same, the bytes handed over piece by piece: each call of `next` gives the
// next piece, and an empty one ends them. A large text need not be held twice.
void ReplaceFile(const std::string& path, const std::function<std::string_view()>& next);

}  // namespace tavrik
