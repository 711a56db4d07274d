#pragma once

#include <QString>
#include <string>

namespace tavrik {

// Whether a file or folder is there under the bytes of `path`.
bool PathExists(const std::string& path);

// The bytes of a path that Qt holds as text. Linux allows any bytes in a name,
// and a name that is not UTF-8 reaches Qt with U+FFFD in place of its odd bytes;
// such a name is looked up in its folder so that the right file still opens.
std::string NativePath(const QString& path);

}  // namespace tavrik
