#pragma once

#include <ostream>
#include <stdexcept>

#include "command/declaration.h"
#include "command/exit_status.h"

namespace tavrik {

// A wrong command line: what is wrong with it, for the program's name to lead.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Prints the problem on `err`, then the form of the command given, if it is
// one of the program's, and where to read more.
ExitStatus ReportUsageError(const ProgramDeclaration& program, std::string_view command, const UsageError& error,
                            std::ostream& err);

}  // namespace tavrik
