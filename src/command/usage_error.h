#pragma once

#include <functional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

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

// The body of a program of tavrik-cli's command line: `run` on all its
// arguments, the program's name first, and a UsageError reported as above,
// for the command the first argument names; the exit status.
int RunCommandLine(int argc, char** argv, const std::function<ExitStatus(const std::vector<std::string>&)>& run);

}  // namespace tavrik
