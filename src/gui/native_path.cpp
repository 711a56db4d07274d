#include "gui/native_path.h"

#include <sys/stat.h>
#include <QFile>
#include <QStringList>
#include <filesystem>
#include <optional>
#include <system_error>

namespace tavrik {

namespace {

// The one entry of `folder` whose name Qt shows as `shown`, if there is exactly one.
std::optional<std::string> FindEntry(const std::string& folder, const QString& shown) {
    // Called from inside the dialog's event handling: nothing may throw here.
    std::error_code error;
    std::optional<std::string> found;
    for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end;
         entry.increment(error)) {
        const std::string name = entry->path().filename().native();
        if (QFile::decodeName(QByteArray::fromStdString(name)) != shown) continue;
        if (found) return std::nullopt;  // two names look alike: cannot tell which was meant
        found = name;
    }
    return found;
}

}  // namespace

bool PathExists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

std::string NativePath(const QString& path) {
    std::string direct = QFile::encodeName(path).toStdString();
    if (!path.contains(QChar::ReplacementCharacter) || PathExists(direct)) return direct;
    const QStringList parts = path.split(u'/');
    std::string native = QFile::encodeName(parts[0]).toStdString();
    for (qsizetype i = 1; i < parts.size(); ++i) {
        std::string next = native + "/" + QFile::encodeName(parts[i]).toStdString();
        if (parts[i].contains(QChar::ReplacementCharacter) && !PathExists(next)) {
            if (const auto entry = FindEntry(native.empty() ? "/" : native, parts[i])) next = native + "/" + *entry;
        }
        native = std::move(next);
    }
    return native;
}

}  // namespace tavrik
