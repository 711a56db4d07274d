#pragma once

#include <string>
#include <vector>

namespace tavrik {

// Raises Exception when `output` exists and is one of `inputs`, under any name
// or through a link: writing it would destroy that input.
void RefuseOutputAmongInputs(const std::string& output, const std::vector<std::string>& inputs);

// Raises Exception when the dependency file and the output are one file, under
// any name or through a link, whether it exists yet or not: the rule would
// take the listing's place.
void RefuseDepfileAsOutput(const std::string& depfile, const std::string& output);

}  // namespace tavrik
