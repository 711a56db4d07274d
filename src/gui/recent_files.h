#pragma once

#include <QString>
#include <optional>
#include <string>

namespace tavrik {

// The desktop's list of recently used files (XBEL, as GTK writes it) without
// its entry for the file `path`, when it has one that no program but `program`
// has used; nothing when there is no such entry to take off.
std::optional<QString> RecentFilesWithout(const QString& xbel, const std::string& path, const QString& program);

// Takes `path`, a name a desktop's dialog answered with that does not exist,
// off the desktop's list of recently used files, now and whenever the list is
// written again, until the name comes to exist.
void ForgetRecentFile(const std::string& path);

}  // namespace tavrik
