#include "gui/recent_files.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QPointer>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QXmlStreamReader>
#include <utility>
#include <vector>

#include "gui/native_path.h"

namespace tavrik {

namespace {

// GTK's dialog puts the name it is answered with on the desktop's list of
// recently used files before the program sees it, a name that does not exist
// too (on purpose, for programs that go on to create the file), and writes the
// list a moment later. Open takes only a file that exists, so such a name is
// taken off the list again as soon as it is written there.
class RecentFilesCleaner : public QObject {
public:
    static void Forget(const std::string& path) {
        static QPointer<RecentFilesCleaner> cleaner;
        if (cleaner == nullptr) cleaner = new RecentFilesCleaner(QCoreApplication::instance());
        cleaner->names_.push_back(path);
        cleaner->Clean();
    }

private:
    explicit RecentFilesCleaner(QObject* parent)
        : QObject(parent),
          folder_(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)),
          list_(folder_ + u"/recently-used.xbel"_qs) {
        connect(&watcher_, &QFileSystemWatcher::fileChanged, this, &RecentFilesCleaner::Clean);
        connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, &RecentFilesCleaner::Clean);
    }

    void Clean() {
        // A name that has come to exist since is the user's to keep.
        std::erase_if(names_, [](const std::string& name) { return PathExists(name); });
        if (names_.empty()) {
            if (!watcher_.files().isEmpty() || !watcher_.directories().isEmpty())
                watcher_.removePaths(watcher_.files() + watcher_.directories());
            return;
        }
        // GTK writes the list anew and renames it into place, which ends a
        // watch on the file itself.
        for (const QString& path : {folder_, list_})
            if (!watcher_.files().contains(path) && !watcher_.directories().contains(path) && QFileInfo::exists(path))
                watcher_.addPath(path);
        QFile file(list_);
        if (!file.open(QIODevice::ReadOnly)) return;
        const QByteArray bytes = file.readAll();
        file.close();
        QStringDecoder utf8(QStringDecoder::Utf8);
        QString text = utf8.decode(bytes);
        if (utf8.hasError()) return;
        bool changed = false;
        const QString program = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
        for (const std::string& name : names_) {
            if (auto without = RecentFilesWithout(text, name, program)) {
                text = std::move(*without);
                changed = true;
            }
        }
        if (!changed) return;
        QSaveFile replaced(list_);
        if (!replaced.open(QIODevice::WriteOnly)) return;
        replaced.write(text.toUtf8());
        replaced.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);  // as GTK keeps it
        replaced.commit();
    }

    QString folder_;
    QString list_;
    QFileSystemWatcher watcher_;
    std::vector<std::string> names_;
};

}  // namespace

std::optional<QString> RecentFilesWithout(const QString& xbel, const std::string& path, const QString& program) {
    static const QString bookmarks = u"http://www.freedesktop.org/standards/desktop-bookmarks"_qs;
    const QByteArray wanted = QByteArray::fromStdString(path);
    QXmlStreamReader reader(xbel);
    std::vector<std::pair<qsizetype, qsizetype>> cuts;
    qsizetype blank = -1;  // where the blank text before the current token begins
    qsizetype from = -1;   // where the bookmark being read begins, when it is the one
    bool othersUsed = false;
    while (!reader.atEnd()) {
        const qsizetype start = reader.characterOffset();
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::Characters && reader.isWhitespace()) {
            blank = start;
            continue;
        }
        if (token == QXmlStreamReader::StartElement && reader.name() == u"bookmark" &&
            reader.namespaceUri().isEmpty()) {
            const QString href = reader.attributes().value(QLatin1String("href")).toString();
            const bool it =
                href.startsWith(u"file:///") && QByteArray::fromPercentEncoding(href.sliced(7).toUtf8()) == wanted;
            from = it ? (blank >= 0 ? blank : start) : -1;
            othersUsed = false;
        } else if (token == QXmlStreamReader::StartElement && from >= 0 && reader.name() == u"application" &&
                   reader.namespaceUri() == bookmarks) {
            othersUsed = othersUsed || reader.attributes().value(QLatin1String("name")) != program;
        } else if (token == QXmlStreamReader::EndElement && from >= 0 && reader.name() == u"bookmark" &&
                   reader.namespaceUri().isEmpty()) {
            if (!othersUsed) cuts.emplace_back(from, reader.characterOffset());
            from = -1;
        }
        blank = -1;
    }
    if (reader.hasError() || cuts.empty()) return std::nullopt;
    QString kept = xbel;
    for (auto cut = cuts.rbegin(); cut != cuts.rend(); ++cut) kept.remove(cut->first, cut->second - cut->first);
    return kept;
}

void ForgetRecentFile(const std::string& path) { RecentFilesCleaner::Forget(path); }

}  // namespace tavrik
