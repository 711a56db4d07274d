#pragma once

#include <string>

#include "hex/reader.h"

namespace tavrik {

// Reads an Intel HEX file, or standard input for "-"; a fault raises Exception
// with the file's name and the line at fault ("temp.hex, line 7: ...").
HexFile ReadHexFile(const std::string& path);

// How a listing's name is shown: "-" is standard input.
std::string ShownName(const std::string& path);

}  // namespace tavrik
