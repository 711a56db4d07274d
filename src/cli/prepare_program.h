#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "command/exit_status.h"

namespace tavrik {

// Runs the prepare program in place of this process with `argv` (tavrik-cli's
// own, "prepare" first after the program name), so that its output and exit
// status are tavrik-cli's: the first of PrepareProgramPlaces that exists.
// Returns only on a failure, which is reported on `err`.
ExitStatus RunPrepareProgram(const std::vector<std::string>& argv, std::ostream& err);

}  // namespace tavrik
