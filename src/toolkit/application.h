#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tavrik {

// The title an application has when it sets none: the executable's file name
// without its folder and without everything from its first ".", every character
// after the first in lower case ("TOOL.EXE" gives "Tool").
std::string ApplicationTitle(std::string_view executablePath);

// The text of the error box for a message: a period is added when the message
// is not empty and its last character's code lies above that of ".".
std::string ErrorBoxText(std::string_view message);

// The modal box that reports a command's error: caption, text, the stop icon and
// a single OK button.
struct ErrorBox {
    std::string Caption;
    std::string Text;
};

// The application object: runs event handlers and is the one place where an
// error raised by a command is caught and turned into its report.
class TApplication {
public:
    explicit TApplication(std::string_view executablePath) : title_(ApplicationTitle(executablePath)) {}

    const std::string& Title() const { return title_; }

    // Runs one handler to its end. When it raises an error, the command ends
    // there, nothing is undone, and the box that reports the error is returned.
    std::optional<ErrorBox> Dispatch(const std::function<void()>& handler) const;

private:
    std::string title_;
};

}  // namespace tavrik
