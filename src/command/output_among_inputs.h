#pragma once

#include <string>
#include <vector>

namespace tavrik {

// Raises Exception when `output` exists and is one of `inputs`, under any name
// or through a link: writing it would destroy that input.
void RefuseOutputAmongInputs(const std::string& output, const std::vector<std::string>& inputs);

}  // namespace tavrik
