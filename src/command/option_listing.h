#pragma once

#include <string>

#include "command/declaration.h"

namespace tavrik {

// Every option the program takes, by each of its names, a line each, for a
// manual to be checked against: "PROGRAM --help", "PROGRAM COMMAND", "PROGRAM COMMAND NAME [VALUE]",
// the value as the usage shows it ("FILE", "hex|bin|c").
std::string OptionListing(const ProgramDeclaration& program);

}  // namespace tavrik
