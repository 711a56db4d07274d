#pragma once

#include <functional>
#include <string>

namespace tavrik {

// Something a command has to say although it did its job, such as a saved file
// whose folder could not be synced. The window has no box for it; tavrik-cli
// installs a handler that prints it. Without a handler it goes to stderr.
using WarningHandler = std::function<void(const std::string& text)>;
void SetWarningHandler(WarningHandler handler);
void Warn(const std::string& text);

}  // namespace tavrik
