#pragma once

#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>

namespace tavrik {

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
