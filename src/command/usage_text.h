#pragma once

#include <string>

#include "command/declaration.h"

namespace tavrik {

// The usage that --help shows and a wrong command line is answered with: a
// form for each command and one for the program's own options, then each
// command's paragraph, then the epilogue.
std::string UsageText(const ProgramDeclaration& program);

// How the usage shows an option in a form: "[--format hex|bin|c]", "-o FILE".
std::string OptionForm(const OptionDeclaration& option);

}  // namespace tavrik
