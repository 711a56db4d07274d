#include "gui/file_chooser.h"

#include <sys/stat.h>
#include <QAbstractFileIconProvider>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QFileSystemWatcher>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QLocale>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QMouseEvent>
#include <QPointer>
#include <QSaveFile>
#include <QScreen>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTimer>
#include <QTreeView>
#include <QWindow>
#include <QXmlStreamReader>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

#include "gui/odd_names_model.h"

#if QT_CONFIG(xcb)
#include <dlfcn.h>
#include <xcb/xcb.h>
#endif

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

// In the dialog's folder, that name selected.
void Offer(QFileDialog& chooser, const std::string& offered) {
    const QFileInfo last(QFile::decodeName(QByteArray::fromStdString(offered)));
    chooser.setDirectory(last.absolutePath());
    chooser.selectFile(last.fileName());
}

// Whether the desktop's own dialog stands in for Qt's. Qt builds its widgets
// only when it has no such dialog, or is told not to use it.
bool OnDesktop(const QFileDialog& chooser) { return chooser.findChild<QTreeView*>("treeView") == nullptr; }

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
        std::erase_if(names_, [](const std::string& name) { return Exists(name); });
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

#if QT_CONFIG(xcb)
// The calls of libxcb that placing a desktop's dialog takes, looked up in the
// copy Qt's X11 platform has loaded: the program links no X library, and on
// any other platform nothing is done.
struct Xcb {
    decltype(&xcb_intern_atom) intern_atom;
    decltype(&xcb_intern_atom_reply) intern_atom_reply;
    decltype(&xcb_get_property) get_property;
    decltype(&xcb_get_property_reply) get_property_reply;
    decltype(&xcb_get_property_value) get_property_value;
    decltype(&xcb_get_property_value_length) get_property_value_length;
    decltype(&xcb_query_tree) query_tree;
    decltype(&xcb_query_tree_reply) query_tree_reply;
    decltype(&xcb_get_geometry) get_geometry;
    decltype(&xcb_get_geometry_reply) get_geometry_reply;
    decltype(&xcb_configure_window_checked) configure_window_checked;
    decltype(&xcb_request_check) request_check;

    static const Xcb* Loaded() {
        static const std::optional<Xcb> calls = []() -> std::optional<Xcb> {
            void* library = ::dlopen("libxcb.so.1", RTLD_LAZY | RTLD_NOLOAD);
            if (library == nullptr) return std::nullopt;
            bool found = true;
            const auto look = [&](auto& call, const char* name) {
                call = reinterpret_cast<std::remove_reference_t<decltype(call)>>(::dlsym(library, name));
                found = found && call != nullptr;
            };
            Xcb xcb{};
            look(xcb.intern_atom, "xcb_intern_atom");
            look(xcb.intern_atom_reply, "xcb_intern_atom_reply");
            look(xcb.get_property, "xcb_get_property");
            look(xcb.get_property_reply, "xcb_get_property_reply");
            look(xcb.get_property_value, "xcb_get_property_value");
            look(xcb.get_property_value_length, "xcb_get_property_value_length");
            look(xcb.query_tree, "xcb_query_tree");
            look(xcb.query_tree_reply, "xcb_query_tree_reply");
            look(xcb.get_geometry, "xcb_get_geometry");
            look(xcb.get_geometry_reply, "xcb_get_geometry_reply");
            look(xcb.configure_window_checked, "xcb_configure_window_checked");
            look(xcb.request_check, "xcb_request_check");
            if (!found) return std::nullopt;
            return xcb;
        }();
        return calls ? &*calls : nullptr;
    }
};

// A reply of libxcb, which the caller frees.
template <typename T>
using XcbReply = std::unique_ptr<T, decltype(&std::free)>;

template <typename T>
XcbReply<T> Reply(T* reply) {
    return {reply, &std::free};
}

// GTK sizes its file dialog from its font alone, 60 by 45 characters and the
// preview beside them, and never looks at the screen: 1124 x 822 pixels with
// its usual font, which openbox squeezes into a 1024 x 768 screen and, as it
// centres the dialog on a window near the top left, pushes into the corner. GTK remembers the size
// its dialog was last given and takes it again the next time, so once it has
// been brought over its window at a size that suits the screen, it opens so.
// Qt hands the dialog no size, so it is found as the window manager's client
// that is transient for the program's window, and configured like any window.
class DesktopDialogPlacer : public QObject {
public:
    DesktopDialogPlacer(QWidget* over, QObject* parent) : QObject(parent), over_(over->window()) {
        xcb_ = Xcb::Loaded();
        auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        if (xcb_ == nullptr || x11 == nullptr || over_->windowHandle() == nullptr) return;
        connection_ = x11->connection();
        auto atom = Reply(xcb_->intern_atom_reply(
            connection_, xcb_->intern_atom(connection_, 1, sizeof "_NET_CLIENT_LIST" - 1, "_NET_CLIENT_LIST"),
            nullptr));
        if (atom == nullptr || atom->atom == XCB_NONE) return;  // a window manager that keeps no list
        clientList_ = atom->atom;
        // The dialog is mapped inside its modal loop and managed a moment
        // later; it is looked for until then, for a few seconds at most.
        auto* timer = new QTimer(this);
        connect(timer, &QTimer::timeout, this, [this, timer] {
            if (Place() || ++tries_ > 250) timer->stop();
        });
        timer->start(20);
    }

private:
    // Whether the dialog was found and placed.
    bool Place() {
        // X11 window ids are 32 bits; Qt widens them to WId.
        const auto window = static_cast<xcb_window_t>(over_->winId());
        const xcb_window_t root = Parent(window).first;
        const xcb_window_t dialog = Dialog(root, window);
        if (root == XCB_NONE || dialog == XCB_NONE) return false;
        const QRect frame = Geometry(Frame(root, dialog));
        const QRect client = Geometry(dialog);
        const QScreen* screen = over_->screen();
        const qreal scale = screen->devicePixelRatio();
        const QRect free = screen->availableGeometry();
        const QRect available(free.topLeft() * scale, free.size() * scale);
        const QRect placed = DesktopDialogFrame(frame, Geometry(Frame(root, window)), available);
        if (placed == frame || client.isEmpty()) return true;
        const QSize size = placed.size() - (frame.size() - client.size());
        const uint32_t values[] = {static_cast<uint32_t>(placed.x()), static_cast<uint32_t>(placed.y()),
                                   static_cast<uint32_t>(size.width()), static_cast<uint32_t>(size.height())};
        const uint16_t mask =
            XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT;
        // Checked, so that a dialog gone meanwhile is not reported by Qt as an X error.
        std::free(xcb_->request_check(connection_, xcb_->configure_window_checked(connection_, dialog, mask, values)));
        return true;
    }

    // The window manager's client that is transient for `window` and is none
    // of Qt's own windows (Qt's stand-in for the dialog among them).
    xcb_window_t Dialog(xcb_window_t root, xcb_window_t window) const {
        std::vector<xcb_window_t> ours;
        for (const QWindow* qt : QGuiApplication::allWindows())
            if (qt->handle() != nullptr) ours.push_back(static_cast<xcb_window_t>(qt->winId()));
        const std::vector<xcb_window_t> clients = Windows(root, clientList_, 4096);
        for (const xcb_window_t client : clients) {
            if (std::find(ours.begin(), ours.end(), client) != ours.end()) continue;
            const std::vector<xcb_window_t> owner = Windows(client, XCB_ATOM_WM_TRANSIENT_FOR, 1);
            if (!owner.empty() && owner.front() == window) return client;
        }
        return XCB_NONE;
    }

    std::vector<xcb_window_t> Windows(xcb_window_t window, xcb_atom_t property, uint32_t most) const {
        auto reply = Reply(xcb_->get_property_reply(
            connection_, xcb_->get_property(connection_, 0, window, property, XCB_ATOM_WINDOW, 0, most), nullptr));
        if (reply == nullptr || reply->format != 32) return {};
        const auto* first = static_cast<const xcb_window_t*>(xcb_->get_property_value(reply.get()));
        return {first, first + xcb_->get_property_value_length(reply.get()) / 4};
    }

    // The root and the parent of `window`.
    std::pair<xcb_window_t, xcb_window_t> Parent(xcb_window_t window) const {
        auto reply = Reply(xcb_->query_tree_reply(connection_, xcb_->query_tree(connection_, window), nullptr));
        if (reply == nullptr) return {XCB_NONE, XCB_NONE};
        return {reply->root, reply->parent};
    }

    // The frame the window manager put `window` in: its ancestor on the root.
    xcb_window_t Frame(xcb_window_t root, xcb_window_t window) const {
        for (int depth = 0; depth < 8; ++depth) {
            const xcb_window_t parent = Parent(window).second;
            if (parent == root || parent == XCB_NONE) return window;
            window = parent;
        }
        return window;
    }

    QRect Geometry(xcb_window_t window) const {
        auto reply = Reply(xcb_->get_geometry_reply(connection_, xcb_->get_geometry(connection_, window), nullptr));
        if (reply == nullptr) return {};
        return {reply->x, reply->y, reply->width, reply->height};
    }

    QWidget* over_;
    const Xcb* xcb_ = nullptr;
    xcb_connection_t* connection_ = nullptr;
    xcb_atom_t clientList_ = XCB_NONE;
    int tries_ = 0;
};
#endif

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

QRect DesktopDialogFrame(const QRect& dialog, const QRect& over, const QRect& available) {
    const QSize room = available.size() * 3 / 4;
    if (dialog.width() <= room.width() && dialog.height() <= room.height() && available.contains(dialog)) return dialog;
    QRect placed(QPoint(), dialog.size().boundedTo(room));
    placed.moveCenter(over.center());
    placed.moveLeft(std::clamp(placed.left(), available.left(), available.right() + 1 - placed.width()));
    placed.moveTop(std::clamp(placed.top(), available.top(), available.bottom() + 1 - placed.height()));
    return placed;
}

QSize FitOnScreen(QSize wanted, const QRect& available, const QMargins& frame) {
    const QSize room = available.size().shrunkBy(frame);
    return wanted.boundedTo(room.expandedTo(QSize(1, 1)));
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
#if QT_CONFIG(xcb)
        if (chooser.OnDesktop() && parent != nullptr && QGuiApplication::platformName() == u"xcb")
            new DesktopDialogPlacer(parent, &chooser);
#endif
        if (chooser.exec() != QDialog::Accepted) return std::nullopt;
        auto chosen = chooser.ChosenPath();
        if (!chosen || !mustExist || Exists(*chosen)) return chosen;
        // Only a desktop's own dialog gets here, already closed: warn, and
        // offer it again in the folder of the name that was given.
        RecentFilesCleaner::Forget(*chosen);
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
#if QT_CONFIG(xcb)
    if (OnDesktop(chooser) && parent != nullptr && QGuiApplication::platformName() == u"xcb")
        new DesktopDialogPlacer(parent, &chooser);
#endif
    if (chooser.exec() != QDialog::Accepted || chooser.selectedFiles().isEmpty()) return std::nullopt;
    return NativePath(chooser.selectedFiles().constFirst());
}

}  // namespace tavrik
