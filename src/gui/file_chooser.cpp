#include "gui/file_chooser.h"

#include <sys/stat.h>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QMouseEvent>
#include <QTreeView>
#include <filesystem>

#include "gui/odd_names_model.h"

namespace tavrik {

namespace {

bool Exists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

// As the system's dialog says it, with the name as the user gave it.
void WarnNotFound(QWidget* parent, const QString& path) {
    QMessageBox::warning(parent, QFileDialog::tr("Open"),
                         QFileDialog::tr("%1\nFile not found.\nPlease verify the correct file name was given.")
                             .arg(QFileInfo(path).fileName()));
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
// file whose name is not UTF-8; this one tests the file the name stands for,
// and lists such files, which Qt's folder model leaves out.
class OpenFileDialog : public QFileDialog {
public:
    OpenFileDialog(QWidget* parent, bool mustExist) : QFileDialog(parent), mustExist_(mustExist) {
        setAcceptMode(QFileDialog::AcceptOpen);
        setFileMode(QFileDialog::AnyFile);
        // The system's own title; a desktop's dialog has none unless it is given.
        setWindowTitle(tr("Open"));
    }

    // The chosen file's path as the file system spells it, or nothing.
    std::optional<std::string> ChosenPath() const {
        if (auto* list = findChild<QListView*>("listView"); oddNames_ != nullptr && list != nullptr) {
            for (const QModelIndex& row : list->selectionModel()->selectedRows())
                if (auto exact = oddNames_->ExactPath(row)) return exact;
        }
        const QStringList files = selectedFiles();
        if (files.isEmpty()) return std::nullopt;
        return NativePath(files.constFirst());
    }

    void accept() override {
        // A desktop's own dialog has closed itself by now, and whatever it
        // chose is checked once it is gone. Holding it here would leave the
        // dialog modal with nothing on screen.
        if (!OnScreen()) {
            QFileDialog::accept();
            return;
        }
        const QStringList files = selectedFiles();
        if (mustExist_ && !files.isEmpty() && !QFileInfo(files.constFirst()).isDir()) {
            const auto chosen = ChosenPath();
            if (!chosen || !Exists(*chosen)) {
                WarnNotFound(this, files.constFirst());
                return;
            }
        }
        QFileDialog::accept();
    }

protected:
    void showEvent(QShowEvent* event) override {
        QFileDialog::showEvent(event);
        if (oddNames_ == nullptr && OnScreen()) ListOddNames();
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        // Qt would take a double-click or Enter on an added row for a folder
        // and go to the top of the file system; it is the file, chosen.
        QAbstractItemView* view = nullptr;
        QModelIndex row;
        if (event->type() == QEvent::MouseButtonDblClick) {
            view = qobject_cast<QAbstractItemView*>(watched->parent());
            if (view != nullptr) row = view->indexAt(static_cast<QMouseEvent*>(event)->position().toPoint());
        } else if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            view = qobject_cast<QAbstractItemView*>(watched);
            if (view != nullptr && (key == Qt::Key_Return || key == Qt::Key_Enter)) row = view->currentIndex();
        }
        if (row.isValid() && oddNames_->ExactPath(row)) {
            view->selectionModel()->select(row, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            accept();
            return true;
        }
        return QFileDialog::eventFilter(watched, event);
    }

private:
    // Whether Qt's own dialog is shown. A desktop's dialog stands in for the
    // widget, which is then "visible" but kept off the screen.
    bool OnScreen() const { return isVisible() && !testAttribute(Qt::WA_DontShowOnScreen); }

    void ListOddNames() {
        auto* files = findChild<QFileSystemModel*>();
        auto* list = findChild<QListView*>("listView");
        auto* tree = findChild<QTreeView*>("treeView");
        auto* name = findChild<QLineEdit*>("fileNameEdit");
        if (files == nullptr || list == nullptr || tree == nullptr || name == nullptr) return;
        oddNames_ = new OddNamesModel(this);
        oddNames_->setSourceModel(files);
        setProxyModel(oddNames_);
        const auto relist = [this, files] { oddNames_->List(directory().absolutePath(), files->nameFilters()); };
        relist();
        connect(this, &QFileDialog::directoryEntered, this, relist);
        connect(this, &QFileDialog::filterSelected, this, relist);
        // Qt fills the name field from the folder model only. Quietly: Qt would
        // take the name as typed, look it up there, and drop the selection.
        connect(list->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this, list, name] {
            const QModelIndexList rows = list->selectionModel()->selectedRows();
            if (rows.size() != 1 || !oddNames_->ExactPath(rows.constFirst())) return;
            const QSignalBlocker quiet(name);
            name->setText(rows.constFirst().data().toString());
        });
        for (QAbstractItemView* view : {static_cast<QAbstractItemView*>(list), static_cast<QAbstractItemView*>(tree)}) {
            view->installEventFilter(this);
            view->viewport()->installEventFilter(this);
        }
    }

    bool mustExist_;
    OddNamesModel* oddNames_ = nullptr;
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
    const bool mustExist = dialog.Options.contains(TOpenOption::ofFileMustExist);
    std::string offered = dialog.FileName;
    for (;;) {
        OpenFileDialog chooser(parent, mustExist);
        chooser.setOption(QFileDialog::DontUseNativeDialog, !native);
        // Only the description of each filter is shown, as written.
        chooser.setOption(QFileDialog::HideNameFilterDetails, true);
        chooser.setNameFilters(NameFilters(dialog.Filter));
        // Qt's dialog never changes the process's current folder, so ofNoChangeDir
        // holds either way; it also has no read-only check box to hide.
        if (offered.empty()) {
            chooser.setDirectory(QDir::currentPath());
        } else {
            const QFileInfo last(QFile::decodeName(QByteArray::fromStdString(offered)));
            chooser.setDirectory(last.absolutePath());
            chooser.selectFile(last.fileName());
        }
        if (!dialog.Options.contains(TOpenOption::ofEnableSizing)) {
            chooser.setSizeGripEnabled(false);
            chooser.setFixedSize(chooser.sizeHint());
        }
        if (chooser.exec() != QDialog::Accepted) return std::nullopt;
        auto chosen = chooser.ChosenPath();
        if (!chosen || !mustExist || Exists(*chosen)) return chosen;
        // Only a desktop's own dialog gets here, already closed: warn, and
        // offer it again in the folder of the name that was given.
        const QString shown = QFile::decodeName(QByteArray::fromStdString(*chosen));
        WarnNotFound(parent, shown);
        offered = *chosen;
    }
}

}  // namespace tavrik
