#pragma once

#include <string>

#include "command/declaration.h"

namespace tavrik {

// The usage that --help shows and a wrong command line is answered with: a
// form for each command and one for the program's own options, then each
// command's paragraph, then the epilogue.
std::string UsageText(const ProgramDeclaration& program);

// The form of one command, after "Usage: ", that a wrong command line is
// answered with.
std::string CommandForm(const ProgramDeclaration& program, const CommandDeclaration& command);

// What COMMAND --help shows: the command's form and paragraph, its options by
// all their names, and its exit status.
std::string CommandUsage(const ProgramDeclaration& program, const CommandDeclaration& command);

// The names of an option that the usage shows: the first, or all of OneOfFlags.
std::span<const std::string_view> ShownNames(const OptionDeclaration& option);

// Its value as the usage shows it, "FILE" or "hex|bin|c"; empty for a flag.
std::string ShownValue(const OptionDeclaration& option);

}  // namespace tavrik
