/*
 * Answers a wrong command line: a UsageError thrown by `run` is caught and becomes a message, a
 * form, a hint and an exit status, while other exceptions pass on to the caller.
 */
#include "command/usage_error.h"

#include <iostream>

#include "command/arguments.h"
#include "command/tavrik_cli_interface.h"
#include "command/terminal_text.h"
#include "command/usage_text.h"

namespace tavrik {

ExitStatus ReportUsageError(const ProgramDeclaration& program, std::string_view command, const UsageError& error,
                            std::ostream& err) {
    err << program.Name << ": " << OneLine(error.what()) << "\n";
    const CommandDeclaration* declared = FindCommand(program, command);
    // For a word that names no command the form is left out, and the hint below names the program
    // alone.
    if (declared != nullptr) err << CommandForm(program, *declared);
    if (program.Help == nullptr) return ExitStatus::Usage;
    err << "Try '" << program.Name << (declared != nullptr ? " " + std::string(command) : "") << " "
        << program.Help->Names.front() << "'\n";
    return ExitStatus::Usage;
}

int RunCommandLine(int argc, char** argv, const std::function<ExitStatus(const std::vector<std::string>&)>& run) {
    const std::vector<std::string> args(argv, argv + argc);
    try {
        return static_cast<int>(run(args));
    } catch (const UsageError& error) {
        // With the program's name alone there is no args[1] to read; the empty string stands in
        // for the command.
        const std::string command = args.size() > 1 ? args[1] : "";
        return static_cast<int>(ReportUsageError(TavrikCliInterface(), command, error, std::cerr));
    }
}

}  // namespace tavrik
