/*
 * Tries the possible places of the prepare program in order with execv, which on success replaces
 * this process and never returns. Code after the call therefore runs only on a failure, and each
 * way out of the function writes one message and gives Failed.
 */
#include "cli/prepare_program.h"

#include <unistd.h>
#include <cerrno>
#include <filesystem>

#include "command/prepare_program.h"
#include "command/terminal_text.h"
#include "toolkit/runtime.h"

namespace tavrik {

ExitStatus RunPrepareProgram(const std::vector<std::string>& argv, std::ostream& err) {
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    for (const std::filesystem::path& candidate : PrepareProgramPlaces()) {
        ::execv(candidate.c_str(), args.data());
        // ENOENT moves the search on to the next place. Another error, such as EACCES, ends it, so
        // that the message names the candidate that could not be run.
        if (errno != ENOENT) {
            err << OneLine("Cannot run \"" + candidate.string() + "\", which prepare needs. " + OsErrorText(errno))
                << ".\n";
            return ExitStatus::Failed;
        }
    }
    const std::string looked = PrepareProgramPlacesText();
    err << OneLine("prepare needs the program " + std::string(kPrepareProgram) +
                   ", which is not installed: there is no " +
                   (looked.empty() ? "way to tell where tavrik-cli is" : looked))
        << ".\n";
    return ExitStatus::Failed;
}

}  // namespace tavrik
