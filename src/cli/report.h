#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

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

// Raises Exception when `output` exists and is one of `inputs`, under any name
// or through a link: writing it would destroy that input.
void RefuseOutputAmongInputs(const std::string& output, const std::vector<std::string>& inputs);

// The name that stands for standard input or output in place of a file.
inline constexpr char kStandardStream[] = "-";

// Writes an output's bytes: to the named file, whole or not at all (see
// ReplaceFile), or to standard output for "-". Raises Exception when standard
// output takes them not.
void WriteOutput(const std::string& output, std::string_view bytes);

// All of standard input, for a listing given as "-". Raises Exception when it
// cannot be read or holds more than `limit` bytes.
std::string ReadStandardInput(std::size_t limit);

// Writes a report to standard output. False, with the reason on `err`, when it
// cannot be written whole (a full disk, a closed pipe).
bool WriteToStandardOutput(std::string_view text, std::ostream& err);

}  // namespace tavrik
