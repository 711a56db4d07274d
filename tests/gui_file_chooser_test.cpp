#include "gui/file_chooser.h"

#include <gtest/gtest.h>
#include <QComboBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QTest>
#include <QTreeView>
#include <algorithm>
#include <filesystem>

#include "support/modal.h"
#include "support/temp_dir.h"

namespace tavrik {
namespace {

const char kFilter[] = "TXT a BMP subory (*.bmp;*.txt)|*.bmp;*.txt";
const TOpenOptions kOpenOptions{TOpenOption::ofHideReadOnly, TOpenOption::ofNoChangeDir, TOpenOption::ofFileMustExist};

TOpenDialog OpenDialog(const std::string& lastFile = "") {
    TOpenDialog dialog;
    dialog.Options = kOpenOptions;
    dialog.Filter = kFilter;
    dialog.FileName = lastFile;
    return dialog;
}

// Qt's own dialog, in a folder of its own.
class Chooser : public ::testing::Test {
protected:
    Chooser() : here_(dir_.Path()) {}
    std::optional<std::string> Choose(const TOpenDialog& dialog) { return ChooseFile(dialog, nullptr, false); }

    test::TempDir dir_;
    test::ScopedChdir here_;
};

TEST(NameFilters, ShowEachDescriptionAsWrittenAndMatchEveryPattern) {
    EXPECT_EQ(NameFilters(kFilter), QStringList{"TXT a BMP subory (*.bmp;*.txt) (*.bmp *.txt)"});
    EXPECT_EQ(NameFilters("Pictures|*.bmp|All|*"), (QStringList{"Pictures (*.bmp)", "All (*)"}));
    EXPECT_TRUE(NameFilters("").isEmpty());
}

TEST_F(Chooser, ShowsTheOneFileTypeAndListsBothKindsOnly) {
    for (const char* name : {"a.bmp", "b.txt", "c.hex", "D.BMP"}) dir_.Write(name, "x");
    std::vector<std::string> listed;
    QString shownType;
    QString folder;
    bool fixedSize = false;
    test::WhenShown<QFileDialog>([&](QFileDialog& dialog) {
        auto* types = dialog.findChild<QComboBox*>("fileTypeCombo");
        if (types != nullptr && types->count() == 1) shownType = types->itemText(0);
        folder = dialog.directory().absolutePath();
        fixedSize = dialog.minimumSize() == dialog.maximumSize();
        auto* model = dialog.findChild<QFileSystemModel*>();
        const QModelIndex root = model->index(dialog.directory().absolutePath());
        (void)QTest::qWaitFor([&] { return model->rowCount(root) > 0; }, 3000);
        for (int row = 0; row < model->rowCount(root); ++row)
            listed.push_back(model->index(row, 0, root).data().toString().toStdString());
        dialog.reject();
    });
    EXPECT_EQ(Choose(OpenDialog()), std::nullopt);
    EXPECT_EQ(shownType.toStdString(), "TXT a BMP subory (*.bmp;*.txt)");
    EXPECT_EQ(folder.toStdString(), std::filesystem::current_path().string());
    std::sort(listed.begin(), listed.end());
    // Patterns match in any case, as the dialog users know; Open itself then
    // tells ".BMP" from ".bmp".
    EXPECT_EQ(listed, (std::vector<std::string>{"D.BMP", "a.bmp", "b.txt"}));
    EXPECT_TRUE(fixedSize);  // the Open command's options leave out ofEnableSizing
}

TEST_F(Chooser, AcceptsOnlyAnExistingFile) {
    dir_.Write("here.bmp", "x");
    QString warning;
    bool stayedOpen = false;
    test::WhenShown<QFileDialog>([&](QFileDialog& dialog) {
        test::WhenShown<QMessageBox>([&](QMessageBox& box) {
            warning = box.text();
            box.accept();
        });
        test::Choose(dialog, dir_.File("missing.bmp"));
        stayedOpen = dialog.isVisible();
        test::Choose(dialog, dir_.File("here.bmp"));
    });
    EXPECT_EQ(Choose(OpenDialog()), dir_.File("here.bmp"));
    EXPECT_TRUE(stayedOpen);
    EXPECT_TRUE(warning.contains("File not found")) << warning.toStdString();
}

TEST_F(Chooser, OffersTheLastFileAgainAndLeavesTheCurrentFolder) {
    std::filesystem::create_directory(dir_.File("sub"));
    dir_.Write("sub/last.txt", "x");
    QStringList offered;
    test::WhenShown<QFileDialog>([&](QFileDialog& dialog) {
        offered = dialog.selectedFiles();
        test::Choose(dialog, dir_.File("sub/last.txt"));
    });
    EXPECT_EQ(Choose(OpenDialog(dir_.File("sub/last.txt"))), dir_.File("sub/last.txt"));
    EXPECT_EQ(offered, QStringList{QString::fromStdString(dir_.File("sub/last.txt"))});
    EXPECT_EQ(std::filesystem::current_path().string(), dir_.Path());
}

TEST_F(Chooser, OpensFilesWhoseNamesAreNotUtf8) {
    dir_.Write("pic\xff.bmp", "x");
    std::filesystem::create_directory(dir_.File("odd\xfe"));
    dir_.Write("odd\xfe/text\xfd.txt", "x");
    dir_.Write("twin\xf0.bmp", "x");
    dir_.Write("twin\xf1.bmp", "x");
    dir_.Write("\xc5\xbelt\xc3\xbd.bmp", "x");  // "žltý.bmp", proper UTF-8

    const auto shown = [](const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); };
    for (const char* name : {"pic\xff.bmp", "odd\xfe/text\xfd.txt", "\xc5\xbelt\xc3\xbd.bmp"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(NativePath(shown(dir_.File(name))), dir_.File(name));
    }
    // Two names Qt shows alike cannot be told apart: neither is opened.
    EXPECT_FALSE(std::filesystem::exists(NativePath(shown(dir_.File("twin\xf0.bmp")))));

    test::WhenShown<QFileDialog>([&](QFileDialog& dialog) { test::Choose(dialog, dir_.File("pic\xff.bmp")); });
    EXPECT_EQ(Choose(OpenDialog()), dir_.File("pic\xff.bmp"));
}

// Qt's folder model leaves out names that are not UTF-8; the dialog lists
// them after the others, and each row opens its own file, even where two look
// alike, and still after the list is sorted anew. A double-click opens it as
// the Open button does.
TEST_F(Chooser, ListsAndOpensFilesWhoseNamesAreNotUtf8) {
    for (const char* name : {"a.bmp", "pic\xff.bmp", "twin\xf0.txt", "twin\xf1.txt", "odd\xfe.hex", ".hid\xff.bmp"})
        dir_.Write(name, "x");
    std::filesystem::create_directory(dir_.File("dir\xff.bmp"));
    const QString odd = QString::fromUtf8("\xef\xbf\xbd");  // U+FFFD, as Qt shows an odd byte

    enum How { kClickThenOpen, kClickSortThenOpen, kDoubleClick };
    for (const How how : {kClickThenOpen, kClickSortThenOpen, kDoubleClick}) {
        SCOPED_TRACE(how);
        QStringList listed;
        QString typed;
        test::WhenShown<QFileDialog>([&](QFileDialog& dialog) {
            auto* list = dialog.findChild<QListView*>("listView");
            const auto rows = [list] { return list->model()->rowCount(list->rootIndex()); };
            (void)QTest::qWaitFor([&] { return rows() == 4; }, 3000);
            QModelIndex twin;
            for (int row = 0; row < rows(); ++row) {
                const QModelIndex index = list->model()->index(row, 0, list->rootIndex());
                listed << index.data().toString();
                if (index.data().toString() == "twin" + odd + ".txt") twin = index;  // the second of the two
            }
            if (!twin.isValid()) return dialog.reject();
            list->scrollTo(twin);
            const QPoint at = list->visualRect(twin).center();
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
            typed = dialog.findChild<QLineEdit*>("fileNameEdit")->text();
            if (how == kDoubleClick) return QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
            if (how == kClickSortThenOpen)
                dialog.findChild<QTreeView*>("treeView")->sortByColumn(1, Qt::DescendingOrder);
            QMetaObject::invokeMethod(&dialog, "accept");
        });
        EXPECT_EQ(Choose(OpenDialog()), dir_.File("twin\xf1.txt"));
        EXPECT_EQ(listed, (QStringList{"a.bmp", "pic" + odd + ".bmp", "twin" + odd + ".txt", "twin" + odd + ".txt"}))
            << listed.join(" | ").toStdString();
        EXPECT_EQ(typed, "twin" + odd + ".txt");
    }
}

}  // namespace
}  // namespace tavrik
