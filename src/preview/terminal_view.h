#pragma once

#include <string>
#include <vector>

#include "preview/display_picture.h"

namespace tavrik {

// A picture as framed UTF-8 text lines, two dot rows per line with half blocks
// (a set dot is ink), under a title line; every line is 86 columns wide.
std::vector<std::string> TerminalPanel(const DotPicture& picture, const std::string& title);

// Panels of the same height, side by side, two columns apart.
std::vector<std::string> SideBySide(const std::vector<std::vector<std::string>>& panels);

}  // namespace tavrik
