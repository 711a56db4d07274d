#pragma once

#include <string>

#include "command/declaration.h"

namespace tavrik {

// A bash completion script for the program: its commands and its own options
// first, then each command's options, the values of a Choice, and files of
// the kind each command or option reads.
std::string BashCompletion(const ProgramDeclaration& program);

}  // namespace tavrik
