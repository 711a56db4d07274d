#pragma once

#include <QDateTime>
#include <QIdentityProxyModel>
#include <optional>
#include <string>
#include <vector>

namespace tavrik {

// Qt's own file dialog lists a folder through QFileSystemModel, which skips
// every name that is not valid UTF-8; Linux allows any bytes in a name. This
// proxy adds the files of the listed folder that it skipped, after the others,
// each shown with U+FFFD for its odd bytes and knowing its exact name.
class OddNamesModel : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    void setSourceModel(QAbstractItemModel* source) override;

    // Lists the skipped regular files of `folder` that match one of `patterns`
    // ("*.bmp"), in any case as the dialog matches, hidden ones left out.
    void List(const QString& folder, const QStringList& patterns);
    // The exact path of a row this model added, or nothing for any other row.
    std::optional<std::string> ExactPath(const QModelIndex& index) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    QModelIndex sibling(int row, int column, const QModelIndex& index) const override;
    QModelIndex mapToSource(const QModelIndex& proxyIndex) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    bool canFetchMore(const QModelIndex& parent) const override;

private:
    struct Entry {
        std::string name;  // the bytes
        QString shown;
        qint64 size;
        QDateTime modified;
    };

    bool IsAdded(const QModelIndex& index) const;
    bool IsFolder(const QModelIndex& proxyParent) const;
    int SourceRows() const;
    const Entry& EntryAt(const QModelIndex& index) const;

    // A sort of the folder model would otherwise lose every selected or
    // current row among the added ones: they have no place in the source.
    void LayoutAboutToChange(const QList<QPersistentModelIndex>& parents, LayoutChangeHint hint);
    void LayoutChanged(const QList<QPersistentModelIndex>& parents, LayoutChangeHint hint);
    QList<QPersistentModelIndex> FromSource(const QList<QPersistentModelIndex>& parents) const;

    struct Kept {
        QModelIndex proxy;
        QPersistentModelIndex source;  // for a row of the source
        int entry;                     // for an added row
    };
    std::vector<Kept> kept_;

    QPersistentModelIndex folder_;  // in the source model
    std::string folderPath_;
    std::vector<Entry> entries_;
};

}  // namespace tavrik
