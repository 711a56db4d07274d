#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace tavrik {

// The program that reads pictures and prepares them. It links the imaging
// library, which the other programs would otherwise pay to load at every start.
inline constexpr char kPrepareProgram[] = "tavrik-prepare";

// Where the prepare program may be, in the order to try: beside this very
// executable (the build tree), then where an installation puts it, relative
// to the executable's folder so that a prefix moves. Never from PATH, nor from
// the name the process was started by; empty when the executable is unknown.
std::vector<std::filesystem::path> PrepareProgramPlaces();

// Those places as a refusal names them: "\"A\" or \"B\"", empty when there are none.
std::string PrepareProgramPlacesText();

}  // namespace tavrik
