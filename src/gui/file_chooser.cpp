#include "gui/file_chooser.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <filesystem>
#include <sys/stat.h>

namespace tavrik {

namespace {

bool Exists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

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

// Qt's own dialog tests "must exist" on the name as text, which refuses every
// file whose name is not UTF-8; this one tests the file the name stands for.
class OpenFileDialog : public QFileDialog {
public:
    OpenFileDialog(QWidget* parent, bool mustExist) : QFileDialog(parent), mustExist_(mustExist) {
        setAcceptMode(QFileDialog::AcceptOpen);
        setFileMode(QFileDialog::AnyFile);
    }

    void accept() override {
        const QStringList files = selectedFiles();
        if (mustExist_ && !files.isEmpty()) {
            const QFileInfo shown(files.constFirst());
            if (!shown.isDir() && !Exists(NativePath(files.constFirst()))) {
                QMessageBox::warning(this, windowTitle(),
                                     tr("%1\nFile not found.\nPlease verify the correct file name was given.")
                                         .arg(shown.fileName()));
                return;
            }
        }
        QFileDialog::accept();
    }

private:
    bool mustExist_;
};

}  // namespace

QStringList NameFilters(std::string_view filter) {
    const QStringList parts = QString::fromUtf8(filter.data(), static_cast<qsizetype>(filter.size())).split(u'|');
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        filters << parts[i] + " (" + patterns.replace(u';', u' ') + ")";
    }
    return filters;
}

std::string NativePath(const QString& path) {
    std::string direct = QFile::encodeName(path).toStdString();
    if (!path.contains(QChar::ReplacementCharacter) || Exists(direct)) return direct;
    const QStringList parts = path.split(u'/');
    std::string native = QFile::encodeName(parts[0]).toStdString();
    for (qsizetype i = 1; i < parts.size(); ++i) {
        std::string next = native + "/" + QFile::encodeName(parts[i]).toStdString();
        if (parts[i].contains(QChar::ReplacementCharacter) && !Exists(next)) {
            if (const auto entry = FindEntry(native.empty() ? "/" : native, parts[i])) next = native + "/" + *entry;
        }
        native = std::move(next);
    }
    return native;
}

std::optional<std::string> ChooseFile(const TOpenDialog& dialog, QWidget* parent, bool native) {
    OpenFileDialog chooser(parent, dialog.Options.contains(TOpenOption::ofFileMustExist));
    chooser.setOption(QFileDialog::DontUseNativeDialog, !native);
    // Only the description of each filter is shown, as written.
    chooser.setOption(QFileDialog::HideNameFilterDetails, true);
    chooser.setNameFilters(NameFilters(dialog.Filter));
    // Qt's dialog never changes the process's current folder, so ofNoChangeDir
    // holds either way; it also has no read-only check box to hide.
    if (dialog.FileName.empty()) {
        chooser.setDirectory(QDir::currentPath());
    } else {
        const QFileInfo last(QFile::decodeName(QByteArray::fromStdString(dialog.FileName)));
        chooser.setDirectory(last.absolutePath());
        chooser.selectFile(last.fileName());
    }
    if (!dialog.Options.contains(TOpenOption::ofEnableSizing)) {
        chooser.setSizeGripEnabled(false);
        chooser.setFixedSize(chooser.sizeHint());
    }
    if (chooser.exec() != QDialog::Accepted || chooser.selectedFiles().isEmpty()) return std::nullopt;
    return NativePath(chooser.selectedFiles().constFirst());
}

}  // namespace tavrik
