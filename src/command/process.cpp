/*
 * Sets the process-wide signal and warning handling the command programs start with.
 */
#include "command/process.h"

#include <csignal>
#include <iostream>

#include "command/terminal_text.h"
#include "toolkit/warnings.h"

namespace tavrik {

void SetUpProcess() {
    // With SIGPIPE ignored, the write itself fails with EPIPE.
    std::signal(SIGPIPE, SIG_IGN);
    TakeFileSizeLimitAsWriteError();
    SetWarningHandler([](const std::string& text) { std::cerr << "Warning: " << OneLine(text) << "\n"; });
}

void TakeFileSizeLimitAsWriteError() { std::signal(SIGXFSZ, SIG_IGN); }

}  // namespace tavrik
