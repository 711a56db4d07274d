#include "gui/file_chooser.h"

#include <QAbstractFileIconProvider>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QLocale>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QMouseEvent>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTreeView>
#include <algorithm>

#include "gui/desktop_dialog.h"
#include "gui/native_path.h"
#include "gui/odd_names_model.h"
#include "gui/recent_files.h"

namespace tavrik {

namespace {

// As the system's dialog says it, with the name as the user gave it.
void WarnNotFound(QWidget* parent, const QString& path) {
    QMessageBox::warning(parent, QFileDialog::tr("Open"),
                         QFileDialog::tr("%1\nFile not found.\nPlease verify the correct file name was given.")
                             .arg(QFileInfo(path).fileName()));
}

// In the dialog's folder, that name selected.
void Offer(QFileDialog& chooser, const std::string& offered) {
    const QFileInfo last(QFile::decodeName(QByteArray::fromStdString(offered)));
    chooser.setDirectory(last.absolutePath());
    chooser.selectFile(last.fileName());
}

// Whether the desktop's own dialog stands in for Qt's. Qt builds its widgets
// only when it has no such dialog, or is told not to use it.
bool OnDesktop(const QFileDialog& chooser) { return chooser.findChild<QTreeView*>("treeView") == nullptr; }

// The texts a column of the dialog's detail view holds for the files it
// usually lists, worded as Qt's folder model words them: sizes up to a few
// megabytes, the types of a folder and of each pattern's files, and dates.
QStringList UsualTexts(int column, const QFileSystemModel& files, const QString& folder) {
    QStringList texts;
    const QLocale locale = QLocale::system();
    if (column == 1) {
        for (const qint64 bytes : {1023LL, 1023LL << 10, 1023LL << 20}) texts << locale.formattedDataSize(bytes);
    } else if (column == 2) {
        if (files.iconProvider() != nullptr) texts << files.iconProvider()->type(QFileInfo(folder));
        const QMimeDatabase types;
        for (const QString& pattern : files.nameFilters())
            texts
                << types.mimeTypeForFile(QString(pattern).replace(u'*', u'x'), QMimeDatabase::MatchExtension).comment();
    } else if (column == 3) {
        for (int month = 1; month <= 12; ++month)
            texts << locale.toString(QDateTime(QDate(2028, month, 28), QTime(20, 58, 58)), QLocale::ShortFormat);
    }
    return texts;
}

// The width `view`'s cells take to show the widest of `texts`, as its
// delegate works it out for a row of the folder model.
int WidestCell(QTreeView& view, const QStringList& texts) {
    QStyleOptionViewItem option;
    option.initFrom(&view);
    option.font = view.font();
    option.fontMetrics = view.fontMetrics();
    option.features = QStyleOptionViewItem::HasDisplay;
    option.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    int widest = 0;
    for (const QString& text : texts) {
        option.text = text;
        widest =
            std::max(widest, view.style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), &view).width());
    }
    return widest;
}

// What the window manager draws around `widget`'s window, as it does around
// every window of the program.
QMargins FrameAround(const QWidget* widget) {
    if (widget == nullptr) return {};
    const QWidget* window = widget->window();
    const QRect frame = window->frameGeometry();
    const QRect inner = window->geometry();
    return {inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
            frame.bottom() - inner.bottom()};
}

// Qt's own dialog tests "must exist" on the name as text, which refuses every
// file whose name is not UTF-8; this one tests the file the name stands for,
// and lists such files, which Qt's folder model leaves out.
class OpenFileDialog : public QFileDialog {
public:
    OpenFileDialog(QWidget* parent, bool mustExist, bool fixedSize)
        : QFileDialog(parent), mustExist_(mustExist), fixedSize_(fixedSize) {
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

    bool OnDesktop() const { return tavrik::OnDesktop(*this); }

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
            if (!chosen || !PathExists(*chosen)) {
                WarnNotFound(this, files.constFirst());
                return;
            }
        }
        QFileDialog::accept();
    }

protected:
    void showEvent(QShowEvent* event) override {
        QFileDialog::showEvent(event);
        if (!OnScreen()) return;
        if (oddNames_ == nullptr) ListOddNames();
        FitColumns();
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

    // Qt opens its dialog too narrow for the detail view's columns, which then
    // show "638...tes" and "Win...age"; the dialog is widened until each column
    // holds its usual texts whole, as far as the screen allows, and is centred
    // over its window again. It is not mapped yet, so nothing is seen to move.
    void FitColumns() {
        auto* tree = findChild<QTreeView*>("treeView");
        auto* files = findChild<QFileSystemModel*>();
        if (tree == nullptr || files == nullptr) return;
        QHeaderView* header = tree->header();
        const QString folder = directory().absolutePath();
        // A long folder's scroll bar takes its room from the columns.
        int wanted = tree->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, tree);
        for (int column = 0; column < header->count(); ++column) {
            if (header->isSectionHidden(column)) continue;
            const int needed =
                std::max(header->sectionSizeHint(column), WidestCell(*tree, UsualTexts(column, *files, folder)));
            const bool last = column == header->count() - 1 && header->stretchLastSection();
            if (!last && header->sectionSize(column) < needed) header->resizeSection(column, needed);
            wanted += last ? needed : header->sectionSize(column);
        }
        const int grow = std::max(0, wanted - tree->viewport()->width());
        const QWidget* over = parentWidget() != nullptr ? parentWidget()->window() : nullptr;
        const QScreen* screen = over != nullptr ? over->screen() : this->screen();
        const QSize fitted = FitOnScreen(size() + QSize(grow, 0), screen->availableGeometry(), FrameAround(over));
        if (fixedSize_)
            setFixedSize(fitted);
        else
            resize(fitted);
        adjustPosition(parentWidget());
    }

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
    bool fixedSize_;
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

QStringList NativeNameFilters(std::string_view filter) {
    QStringList filters = NameFilters(filter);
    for (QString& shown : filters) {
        const qsizetype patterns = shown.lastIndexOf(u" (");
        // U+2768 and U+2769, the medium parenthesis ornaments, in every common sans font.
        shown =
            shown.first(patterns).replace(u'(', QChar(0x2768)).replace(u')', QChar(0x2769)) + shown.sliced(patterns);
    }
    return filters;
}

QSize FitOnScreen(QSize wanted, const QRect& available, const QMargins& frame) {
    const QSize room = available.size().shrunkBy(frame);
    return wanted.boundedTo(room.expandedTo(QSize(1, 1)));
}

std::optional<std::string> ChooseFile(const TOpenDialog& dialog, QWidget* parent, bool native) {
    const bool mustExist = dialog.Options.contains(TOpenOption::ofFileMustExist);
    std::string offered = dialog.FileName;
    for (;;) {
        // Without ofEnableSizing the dialog cannot be resized. A desktop's own
        // dialog sizes itself: Qt's widget only stands in for it, and a fixed
        // size there is taken from a layout it does not have (Qt warns of
        // "Negative sizes (-1,-1)").
        const bool fixedSize = !dialog.Options.contains(TOpenOption::ofEnableSizing);
        OpenFileDialog chooser(parent, mustExist, fixedSize);
        chooser.setOption(QFileDialog::DontUseNativeDialog, !native);
        // Only the description of each filter is shown, as written.
        chooser.setOption(QFileDialog::HideNameFilterDetails, true);
        chooser.setNameFilters(chooser.OnDesktop() ? NativeNameFilters(dialog.Filter) : NameFilters(dialog.Filter));
        if (fixedSize) chooser.setSizeGripEnabled(false);
        // Qt's dialog never changes the process's current folder, so ofNoChangeDir
        // holds either way; it also has no read-only check box to hide.
        if (offered.empty())
            chooser.setDirectory(QDir::currentPath());
        else
            Offer(chooser, offered);
        if (chooser.OnDesktop()) PlaceDesktopDialog(parent, &chooser);
        if (chooser.exec() != QDialog::Accepted) return std::nullopt;
        auto chosen = chooser.ChosenPath();
        if (!chosen || !mustExist || PathExists(*chosen)) return chosen;
        // Only a desktop's own dialog gets here, already closed: warn, and
        // offer it again in the folder of the name that was given.
        ForgetRecentFile(*chosen);
        const QString shown = QFile::decodeName(QByteArray::fromStdString(*chosen));
        WarnNotFound(parent, shown);
        offered = *chosen;
    }
}

std::optional<std::string> ChooseBitmapFile(const std::string& offered, QWidget* parent, bool native) {
    const std::string_view filter = "BMP subory (*.bmp)|*.bmp";
    QFileDialog chooser(parent);
    chooser.setAcceptMode(QFileDialog::AcceptSave);
    chooser.setFileMode(QFileDialog::AnyFile);
    chooser.setWindowTitle(QFileDialog::tr("Save As"));
    chooser.setOption(QFileDialog::DontUseNativeDialog, !native);
    chooser.setOption(QFileDialog::HideNameFilterDetails, true);
    chooser.setNameFilters(OnDesktop(chooser) ? NativeNameFilters(filter) : NameFilters(filter));
    chooser.setDefaultSuffix("bmp");
    Offer(chooser, offered);
    if (OnDesktop(chooser)) PlaceDesktopDialog(parent, &chooser);
    if (chooser.exec() != QDialog::Accepted || chooser.selectedFiles().isEmpty()) return std::nullopt;
    return NativePath(chooser.selectedFiles().constFirst());
}

}  // namespace tavrik
