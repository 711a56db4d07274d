/*
 * Lists a folder's files whose names are not UTF-8 as extra rows behind those of the source model.
 * List() scans the folder into entries_, and each entry becomes a row after the source's rows of
 * folder_, marked by the address of kAdded as its internal pointer. The overrides test for that
 * mark, answer for such rows from entries_ and pass the others to the base class. A layout change
 * of the source is relayed in two steps that carry the persistent indexes of both kinds across.
 */
#include "gui/odd_names_model.h"

#include <sys/stat.h>
#include <QAbstractFileIconProvider>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLocale>
#include <QRegularExpression>
#include <QStringDecoder>
#include <algorithm>
#include <filesystem>

namespace tavrik {

namespace {

// The internal pointer of every added row; no row of the source has it.
char kAdded;

bool IsUtf8(const std::string& name) {
    QStringDecoder decoder(QStringDecoder::Utf8);
    // decode() converts lazily: it is the assignment to a QString that runs the decoder and gives
    // hasError() its result.
    const QString decoded = decoder.decode(QByteArrayView(name.data(), static_cast<qsizetype>(name.size())));
    return !decoder.hasError();
}

// The converted wildcard is anchored, so the whole name must fit: "*.bmp" takes "a.BMP" but not
// "a.bmp.txt". An empty list matches nothing.
bool Matches(const QString& name, const QStringList& patterns) {
    return std::any_of(patterns.begin(), patterns.end(), [&](const QString& pattern) {
        const QRegularExpression wildcard(QRegularExpression::wildcardToRegularExpression(pattern),
                                          QRegularExpression::CaseInsensitiveOption);
        return wildcard.match(name).hasMatch();
    });
}

}  // namespace

void OddNamesModel::setSourceModel(QAbstractItemModel* source) {
    QIdentityProxyModel::setSourceModel(source);
    if (source == nullptr) return;
    // The base class's own handling of a sort is replaced, not added to.
    disconnect(source,
               SIGNAL(layoutAboutToBeChanged(QList<QPersistentModelIndex>, QAbstractItemModel::LayoutChangeHint)), this,
               nullptr);
    disconnect(source, SIGNAL(layoutChanged(QList<QPersistentModelIndex>, QAbstractItemModel::LayoutChangeHint)), this,
               nullptr);
    connect(source, &QAbstractItemModel::layoutAboutToBeChanged, this, &OddNamesModel::LayoutAboutToChange);
    connect(source, &QAbstractItemModel::layoutChanged, this, &OddNamesModel::LayoutChanged);
}

QList<QPersistentModelIndex> OddNamesModel::FromSource(const QList<QPersistentModelIndex>& parents) const {
    QList<QPersistentModelIndex> mapped;
    for (const QPersistentModelIndex& parent : parents) mapped << QPersistentModelIndex(mapFromSource(parent));
    return mapped;
}

// The signal goes out before the list is read, because views and selection models may create
// persistent indexes in answer to it. A source row is kept as a persistent source index, which the
// source itself moves; an added row is kept as its place in entries_.
void OddNamesModel::LayoutAboutToChange(const QList<QPersistentModelIndex>& parents, LayoutChangeHint hint) {
    emit layoutAboutToBeChanged(FromSource(parents), hint);
    kept_.clear();
    for (const QModelIndex& index : persistentIndexList()) {
        if (IsAdded(index))
            kept_.push_back({index, {}, index.row() - SourceRows()});
        else
            kept_.push_back({index, mapToSource(index), -1});
    }
}

void OddNamesModel::LayoutChanged(const QList<QPersistentModelIndex>& parents, LayoutChangeHint hint) {
    for (const Kept& keep : kept_) {
        // An added row returns to its place behind the source's rows, counted anew: entry 1 behind
        // 10 rows is row 11. A source row that is gone maps to an invalid index.
        const QModelIndex now = keep.entry >= 0 ? createIndex(SourceRows() + keep.entry, keep.proxy.column(), &kAdded)
                                                : mapFromSource(keep.source);
        changePersistentIndex(keep.proxy, now);
    }
    kept_.clear();
    emit layoutChanged(FromSource(parents), hint);
}

void OddNamesModel::List(const QString& folder, const QStringList& patterns) {
    // The old rows must go while folder_ still names the old folder, since both their parent and
    // their first row number are derived from it.
    if (!entries_.empty()) {
        beginRemoveRows(mapFromSource(folder_), SourceRows(), SourceRows() + static_cast<int>(entries_.size()) - 1);
        entries_.clear();
        endRemoveRows();
    }
    auto* files = qobject_cast<QFileSystemModel*>(sourceModel());
    if (files == nullptr) return;
    folder_ = files->index(folder);
    folderPath_ = QFile::encodeName(folder).toStdString();
    if (!folder_.isValid()) return;

    // Runs inside the dialog's event handling: nothing may throw here.
    std::vector<Entry> found;
    // With an error code, a folder that cannot be opened or read further just ends the loop; names
    // found until then are still added.
    std::error_code error;
    for (std::filesystem::directory_iterator entry(folderPath_, error), end; !error && entry != end;
         entry.increment(error)) {
        std::string name = entry->path().filename().native();
        if (name.starts_with('.') || IsUtf8(name)) continue;
        const QString shown = QFile::decodeName(QByteArray::fromStdString(name));
        struct stat st {};
        // stat() follows links, so a link to a regular file is listed, while a broken link or a
        // folder is not.
        if (!Matches(shown, patterns) || ::stat(entry->path().c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        found.push_back({std::move(name), shown, static_cast<qint64>(st.st_size),
                         QDateTime::fromSecsSinceEpoch(st.st_mtim.tv_sec)});
    }
    if (found.empty()) return;
    // Directory order is arbitrary; sorting by bytes gives the rows a stable order, whatever
    // column the source is sorted by.
    std::sort(found.begin(), found.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });
    // Three files found behind 10 source rows become rows 10 to 12. entries_ is filled between the
    // begin and end calls because rowCount() grows with it.
    const int first = SourceRows();
    beginInsertRows(mapFromSource(folder_), first, first + static_cast<int>(found.size()) - 1);
    entries_ = std::move(found);
    endInsertRows();
}

// Built from the stored bytes, since U+FFFD in the shown name cannot be turned back into them. The
// slash test keeps the root folder from giving "//name".
std::optional<std::string> OddNamesModel::ExactPath(const QModelIndex& index) const {
    if (!IsAdded(index)) return std::nullopt;
    return (folderPath_.ends_with('/') ? folderPath_ : folderPath_ + "/") + EntryAt(index).name;
}

bool OddNamesModel::IsAdded(const QModelIndex& index) const {
    return index.isValid() && index.model() == this && index.internalPointer() == &kAdded;
}

bool OddNamesModel::IsFolder(const QModelIndex& proxyParent) const {
    return folder_.isValid() && proxyParent.isValid() && !IsAdded(proxyParent) &&
           QIdentityProxyModel::mapToSource(proxyParent) == folder_;
}

// Asked of the source each time, because files it adds or drops shift the added rows.
int OddNamesModel::SourceRows() const { return sourceModel()->rowCount(folder_); }

// Only for an index that IsAdded() accepts: with 10 source rows, row 11 gives entries_[1].
const OddNamesModel::Entry& OddNamesModel::EntryAt(const QModelIndex& index) const {
    return entries_[static_cast<std::size_t>(index.row() - SourceRows())];
}

int OddNamesModel::rowCount(const QModelIndex& parent) const {
    if (IsAdded(parent)) return 0;
    const int rows = QIdentityProxyModel::rowCount(parent);
    return IsFolder(parent) ? rows + static_cast<int>(entries_.size()) : rows;
}

int OddNamesModel::columnCount(const QModelIndex& parent) const {
    return IsAdded(parent) ? 0 : QIdentityProxyModel::columnCount(parent);
}

// Rows past the source's own are made here, as the base class would look for them in the source
// and find none.
QModelIndex OddNamesModel::index(int row, int column, const QModelIndex& parent) const {
    if (IsAdded(parent)) return {};
    if (IsFolder(parent) && row >= SourceRows()) {
        if (row >= rowCount(parent) || column < 0 || column >= columnCount(parent)) return {};
        return createIndex(row, column, &kAdded);
    }
    return QIdentityProxyModel::index(row, column, parent);
}

QModelIndex OddNamesModel::parent(const QModelIndex& child) const {
    return IsAdded(child) ? mapFromSource(folder_) : QIdentityProxyModel::parent(child);
}

// Goes through parent() and index() so that a step from a source row to an added one, or back,
// works; the source knows no such neighbour.
QModelIndex OddNamesModel::sibling(int row, int column, const QModelIndex& index) const {
    return this->index(row, column, parent(index));
}

// The base class would build a source index carrying &kAdded, which the source would take for a
// pointer of its own.
QModelIndex OddNamesModel::mapToSource(const QModelIndex& proxyIndex) const {
    return IsAdded(proxyIndex) ? QModelIndex() : QIdentityProxyModel::mapToSource(proxyIndex);
}

QVariant OddNamesModel::data(const QModelIndex& index, int role) const {
    if (!IsAdded(index)) return QIdentityProxyModel::data(index, role);
    const Entry& entry = EntryAt(index);
    const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
    // This path is for showing only, as its text has lost the odd bytes; ExactPath() gives the one
    // to open.
    const QString path = QFile::decodeName(QByteArray::fromStdString(folderPath_)) + u'/' + entry.shown;
    switch (role) {
    case QFileSystemModel::FilePathRole: return path;
    case QFileSystemModel::FileNameRole: return entry.shown;
    case Qt::DecorationRole:
        if (index.column() == 0 && files->iconProvider() != nullptr)
            return files->iconProvider()->icon(QAbstractFileIconProvider::File);
        return {};
    case Qt::TextAlignmentRole:
        return index.column() == 1 ? QVariant(Qt::AlignTrailing | Qt::AlignVCenter) : QVariant();
    case Qt::DisplayRole:
    case Qt::EditRole:
        switch (index.column()) {
        case 0: return entry.shown;
        case 1: return QLocale::system().formattedDataSize(entry.size);
        case 2: return files->iconProvider() != nullptr ? files->iconProvider()->type(QFileInfo(path)) : QString();
        case 3: return QLocale::system().toString(entry.modified, QLocale::ShortFormat);
        default: return {};
        }
    default: return {};
    }
}

Qt::ItemFlags OddNamesModel::flags(const QModelIndex& index) const {
    if (!IsAdded(index)) return QIdentityProxyModel::flags(index);
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
}

// A folder in which the source sees nothing still has children when entries were added to it.
bool OddNamesModel::hasChildren(const QModelIndex& parent) const {
    if (IsAdded(parent)) return false;
    return (IsFolder(parent) && !entries_.empty()) || QIdentityProxyModel::hasChildren(parent);
}

// An added row maps to an invalid source index, which stands for the root, so the source must not
// be asked about it.
bool OddNamesModel::canFetchMore(const QModelIndex& parent) const {
    return !IsAdded(parent) && QIdentityProxyModel::canFetchMore(parent);
}

}  // namespace tavrik
