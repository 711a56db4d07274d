#pragma once

#include <stdexcept>
#include <string>

namespace tavrik {

// The root of every error a command can raise. The message is the exact text the
// user sees in the error box (before the box adds its period).
class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& message) : std::runtime_error(message), message_(message) {}
    // The whole message: what() would end it at a NUL read from a file.
    const std::string& Message() const { return message_; }

private:
    std::string message_;
};

// "Cannot open file "<full path>". <system reason>"
class EFOpenError : public Exception {
public:
    EFOpenError(const std::string& fullPath, const std::string& reason);
};

// "Cannot create file "<full path>". <system reason>"
class EFCreateError : public Exception {
public:
    EFCreateError(const std::string& fullPath, const std::string& reason);
};

// "Stream read error": a stream ended before the bytes it had to deliver.
class EReadError : public Exception {
public:
    EReadError();
};

// "Bitmap image is not valid"
class EInvalidGraphic : public Exception {
public:
    EInvalidGraphic();
};

class EConvertError : public Exception {
public:
    using Exception::Exception;
    // "'<text>' is not a valid integer value"
    static EConvertError NotAnInteger(const std::string& text);
};

// "RichEdit line insertion error", "Failed to Save Stream"
class EOutOfResources : public Exception {
public:
    using Exception::Exception;
};

// The run-time's untyped file I/O error, named by an operating-system error code.
class EInOutError : public Exception {
public:
    // Takes an errno value and maps it onto the run-time's codes and messages.
    static EInOutError FromErrno(int errnoValue);
    int ErrorCode() const { return code_; }

private:
    EInOutError(int code, const std::string& message) : Exception(message), code_(code) {}
    int code_;
};

}  // namespace tavrik
