#pragma once

#include <ostream>
#include <string>

#include "command/exit_status.h"
#include "hex/reader.h"

namespace tavrik {

// What a listing holds, a line for the file, for each batch and for each image.
std::string DescribeHexFile(const std::string& name, const HexFile& file);

// The warning of a listing of several batches, which many tools take only the
// first of; "" for one batch.
std::string BatchesWarning(const std::string& name, const HexFile& file);

// `tavrik-cli check`: prints what the file holds, or its first fault to `err`,
// and there too the warning of several batches.
ExitStatus CheckListing(const std::string& executable, const std::string& path, std::ostream& out, std::ostream& err);

}  // namespace tavrik
