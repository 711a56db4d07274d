#pragma once

#include <string>
#include <vector>

namespace tavrik {

// The Make-style dependency line that Make and Ninja read: "OUT: IN...", with
// spaces and '#' escaped by a backslash and '$' doubled. Raises Exception for a
// name with a line break, which no such file can hold.
std::string DepfileText(const std::string& target, const std::vector<std::string>& inputs);

}  // namespace tavrik
