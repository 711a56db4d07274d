#pragma once

#include <cstdint>
#include <string>

namespace tavrik {

// The backstop for what no header tells: while it lives, the process may use
// at most `dataBytes` of data (heap and private mappings; not limited under
// AddressSanitizer) and `seconds` more of processor time. Past either, the matching line (each a whole report,
// ended by a line break) goes to standard error and the process exits with
// status 1. That is safe only while nothing is being written: it is made
// around reading a picture, and gone before the bitmap is written.
class ReadingLimits {
public:
    // False where memory is not limited.
    static bool LimitsMemory();
    ReadingLimits(int seconds, std::int64_t dataBytes, const std::string& tooSlow, const std::string& tooLarge);
    ~ReadingLimits();
    ReadingLimits(const ReadingLimits&) = delete;
    ReadingLimits& operator=(const ReadingLimits&) = delete;
};

}  // namespace tavrik
