#pragma once

#include <string>
#include <vector>

namespace tavrik {

// The Make-style dependency line "OUT: IN...", written so that GNU make and
// Ninja both read back exactly these names. Raises Exception, naming the
// character and the tool, for a name that one of them cannot hold (a line
// break, "=", "[", a leading "~", a quote ...).
std::string DepfileText(const std::string& target, const std::vector<std::string>& inputs);

}  // namespace tavrik
