#pragma once

#include <string>
#include <string_view>

#include "command/declaration.h"

namespace tavrik {

// The manual page's source with its options made from the declaration: the
// line "%options COMMAND%" becomes that command's entries, "%options%" the
// program's own. Throws an Exception for a command whose entries have no such
// line, or a line of no command.
std::string ManualWithOptions(std::string_view page, const ProgramDeclaration& program);

}  // namespace tavrik
