/*
 * Keeps one process-wide handler, built empty on first use, and passes each warning to it, or to
 * stderr while it is empty.
 */
#include "toolkit/warnings.h"

#include <iostream>

namespace tavrik {
namespace {

WarningHandler& Handler() {
    static WarningHandler handler;
    return handler;
}

}  // namespace

void SetWarningHandler(WarningHandler handler) { Handler() = std::move(handler); }

void Warn(const std::string& text) {
    if (Handler()) {
        Handler()(text);
    } else {
        std::cerr << "Warning: " << text << "\n";
    }
}

}  // namespace tavrik
