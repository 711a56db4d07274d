#include "command/usage_error.h"

#include "command/arguments.h"
#include "command/terminal_text.h"
#include "command/usage_text.h"

namespace tavrik {

ExitStatus ReportUsageError(const ProgramDeclaration& program, std::string_view command, const UsageError& error,
                            std::ostream& err) {
    err << program.Name << ": " << OneLine(error.what()) << "\n";
    const CommandDeclaration* declared = FindCommand(program, command);
    if (declared != nullptr) err << CommandForm(program, *declared);
    if (program.Help == nullptr) return ExitStatus::Usage;
    err << "Try '" << program.Name << (declared != nullptr ? " " + std::string(command) : "") << " "
        << program.Help->Names.front() << "'\n";
    return ExitStatus::Usage;
}

}  // namespace tavrik
