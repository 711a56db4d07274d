#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "command/exit_status.h"

namespace tavrik {

// The name of the program that does `tavrik-cli prepare`. It links the imaging
// library, which the other commands would otherwise pay to load at every start.
inline constexpr char kPrepareProgram[] = "tavrik-prepare";

// Runs the prepare program in place of this process with `argv` (tavrik-cli's
// own, "prepare" first after the program name), so that its output and exit
// status are tavrik-cli's. It is looked for beside this executable, then where
// an installation puts it. Returns only on a failure, which is reported on `err`.
ExitStatus RunPrepareProgram(const std::vector<std::string>& argv, std::ostream& err);

}  // namespace tavrik
