/*
 * Moves whole byte strings between the program and a file or standard stream, turning a failed
 * call into an exception or, for a report, a false result.
 */
#include "command/standard_streams.h"

#include <unistd.h>
#include <cerrno>

#include "toolkit/errors.h"
#include "toolkit/runtime.h"
#include "toolkit/safe_file.h"

namespace tavrik {

void WriteOutput(const std::string& output, std::string_view bytes) {
    if (output != kStandardStream) return ReplaceFile(output, bytes);
    if (!WriteAll(STDOUT_FILENO, bytes)) throw Exception("Cannot write to standard output. " + OsErrorText(errno));
}

std::string ReadStandardInput(std::size_t limit) {
    std::string text;
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
        // A signal that interrupts the read before a byte came is no failure, so the read is tried
        // again.
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) throw Exception("Cannot read standard input. " + OsErrorText(errno));
        if (got == 0) return text;
        // Checked before the append, so the text never grows past the limit; exactly limit bytes
        // still pass.
        if (text.size() + static_cast<std::size_t>(got) > limit)
            throw Exception("Standard input holds more than " + std::to_string(limit >> 20) + " MiB");
        text.append(buffer, static_cast<std::size_t>(got));
    }
}

bool WriteToStandardOutput(std::string_view text, std::ostream& err) {
    if (WriteAll(STDOUT_FILENO, text)) return true;
    err << "Cannot write the report to standard output. " << OsErrorText(errno) << ".\n";
    return false;
}

}  // namespace tavrik
