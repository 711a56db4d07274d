#pragma once

#include <functional>
#include <ostream>
#include <string>

#include "toolkit/application.h"

namespace tavrik {

// Runs a command's steps as the window's message loop would, and reports the
// first error on `err` as one line (see OneLine), with the name of the file
// the step concerns first when the message does not already name it.
class StepRunner {
public:
    StepRunner(const std::string& executable, std::ostream& err) : app_(executable), err_(err) {}

    // False when the step failed; the error has been reported.
    bool Run(const std::string& file, const std::function<void()>& step);
    // Reports an error found by the command itself, with the box's period.
    void Fail(const std::string& file, const std::string& message);

private:
    TApplication app_;
    std::ostream& err_;
};

}  // namespace tavrik
