#include "toolkit/errors.h"

#include <cerrno>

namespace tavrik {

EFOpenError::EFOpenError(const std::string& fullPath, const std::string& reason)
    : Exception("Cannot open file \"" + fullPath + "\". " + reason) {}

EFCreateError::EFCreateError(const std::string& fullPath, const std::string& reason)
    : Exception("Cannot create file \"" + fullPath + "\". " + reason) {}

EReadError::EReadError() : Exception("Stream read error") {}

EInvalidGraphic::EInvalidGraphic() : Exception("Bitmap image is not valid") {}

EConvertError EConvertError::NotAnInteger(const std::string& text) {
    return EConvertError("'" + text + "' is not a valid integer value");
}

EInOutError EInOutError::FromErrno(int errnoValue) {
    // The run-time names four failures by their DOS codes; everything else is
    // reported by number. Map by meaning: errno 5 is EIO, not "access denied".
    switch (errnoValue) {
    case ENOENT: return {2, "File not found"};
    case ENOTDIR:
    case ENAMETOOLONG:
    case EINVAL: return {3, "Invalid filename"};
    case EMFILE:
    case ENFILE: return {4, "Too many open files"};
    case EACCES:
    case EPERM:
    case EROFS: return {5, "File access denied"};
    default: return {errnoValue, "I/O error " + std::to_string(errnoValue)};
    }
}

}  // namespace tavrik
