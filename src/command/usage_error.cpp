#include "command/usage_error.h"

#include "command/terminal_text.h"
#include "command/usage_text.h"

namespace tavrik {

ExitStatus ReportUsageError(const ProgramDeclaration& program, const UsageError& error, std::ostream& err) {
    err << program.Name << ": " << OneLine(error.what()) << "\n" << UsageText(program);
    return ExitStatus::Usage;
}

}  // namespace tavrik
