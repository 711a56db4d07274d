/*
 * Runs a command's steps so that an error becomes one line for the user, keeps an output from
 * overwriting an input, and moves bytes through the standard streams. The functions that raise
 * Exception are meant to be called inside a StepRunner step, which does the reporting;
 * WriteToStandardOutput instead reports for itself and returns false.
 */
#include "cli/report.h"

#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>

#include "cli/terminal_text.h"
#include "toolkit/errors.h"
#include "toolkit/runtime.h"
#include "toolkit/safe_file.h"

namespace tavrik {
namespace {

// Messages name files in quotes ("Cannot open file "...""), or begin with the
// name as given ("temp.hex, line 7: ...").
bool Names(const std::string& message, const std::string& file) {
    const auto quoted = [&](const std::string& name) { return message.find('"' + name + '"') != std::string::npos; };
    // A leading name counts only when a comma or a blank follows it, so "temp.hex2 is empty" does
    // not name "temp.hex".
    const bool leads = message.starts_with(file) && message.size() > file.size() &&
                       (message[file.size()] == ',' || message[file.size()] == ' ');
    return leads || quoted(file) || quoted(ExpandFileName(file));
}

}  // namespace

bool StepRunner::Run(const std::string& file, const std::function<void()>& step) {
    const auto box = app_.Dispatch(step);
    if (!box) return true;
    err_ << OneLine(file.empty() || Names(box->Text, file) ? box->Text : file + ": " + box->Text) << "\n";
    return false;
}

void StepRunner::Fail(const std::string& file, const std::string& message) {
    // Raising the message inside a step sends it the same way as an error the step met itself, so
    // both read alike.
    Run(file, [&] { throw Exception(message); });
}

void RefuseOutputAmongInputs(const std::string& output, const std::vector<std::string>& inputs) {
    struct stat out {};
    if (::stat(output.c_str(), &out) != 0) return;  // a new file cannot be an input
    for (const std::string& input : inputs) {
        struct stat in {};
        // Two names are the same file when device and inode both agree. An input that stat cannot
        // find is passed over.
        if (::stat(input.c_str(), &in) != 0 || in.st_dev != out.st_dev || in.st_ino != out.st_ino) continue;
        std::string message = "The output \"" + output + "\" is the input \"";
        message += input + "\" and would be lost: nothing was written; choose another output name";
        throw Exception(message);
    }
}

void WriteOutput(const std::string& output, std::string_view bytes) {
    if (output != kStandardStream) return ReplaceFile(output, bytes);
    if (!WriteAll(STDOUT_FILENO, bytes)) throw Exception("Cannot write to standard output. " + OsErrorText(errno));
}

std::string ReadStandardInput(std::size_t limit) {
    std::string text;
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
        // A read interrupted by a signal before it got a byte is simply tried again.
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) throw Exception("Cannot read standard input. " + OsErrorText(errno));
        if (got == 0) return text;
        // Tested before appending, so the text never outgrows the limit; exactly `limit` bytes
        // still pass. The shift turns bytes into MiB: 16777216 is shown as 16.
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
