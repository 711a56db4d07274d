#pragma once

namespace tavrik {

// What a command tells the build script that ran it; the numbers are the
// manual's, and a script may test them.
enum class ExitStatus {
    Done = 0,    // the job is done, warnings or not
    Failed = 1,  // refused or failed, or a check found a fault or a mismatch
    Usage = 2,   // a wrong command line
};

// Done, or Failed.
constexpr ExitStatus ExitStatusOf(bool done) { return done ? ExitStatus::Done : ExitStatus::Failed; }

}  // namespace tavrik
