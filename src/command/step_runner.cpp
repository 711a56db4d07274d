/*
 * Runs steps through the application's Dispatch and turns a resulting box into one error line that
 * names the file.
 */
#include "command/step_runner.h"

#include "command/terminal_text.h"
#include "toolkit/errors.h"
#include "toolkit/runtime.h"

namespace tavrik {
namespace {

// Messages name files in quotes ("Cannot open file "...""), or begin with the
// name as given ("temp.hex, line 7: ...").
bool Names(const std::string& message, const std::string& file) {
    const auto quoted = [&](const std::string& name) { return message.find('"' + name + '"') != std::string::npos; };
    // The character after the name must be a comma or a space, so a message about temp.hex2 does
    // not pass as naming temp.hex; the size test keeps the index in range.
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
    // Thrown inside a step, so that Run reports it like a step's own error.
    Run(file, [&] { throw Exception(message); });
}

}  // namespace tavrik
