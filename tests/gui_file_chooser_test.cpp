/*
 * Pure helpers for filters, sizes, frames and the recent files list are checked here against
 * literal inputs, and the chooser itself against live Qt dialogs in a temporary folder. ChooseFile
 * returns once its dialog is closed, so a dialog test first hands test::WhenShown a handler, then
 * makes the call. The handler reads the dialog while it is open, stores what it saw in locals
 * captured by reference, and accepts or rejects it. The checks on those locals follow the call,
 * when the handler has run.
 */
#include "gui/file_chooser.h"

#include <gtest/gtest.h>
#include <QComboBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QScreen>
#include <QTest>
#include <QTreeView>
#include <algorithm>
#include <filesystem>

#include "gui/desktop_dialog.h"
#include "gui/native_path.h"
#include "gui/recent_files.h"
#include "support/modal.h"
#include "support/temp_dir.h"

namespace tavrik {
namespace {

// Description and patterns are separated by "|". The description has parentheses of its own, so a
// filter built from it ends up with two pairs, which the filter tests below turn on.
const char kFilter[] = "TXT a BMP subory (*.bmp;*.txt)|*.bmp;*.txt";
// AcceptsOnlyAnExistingFile relies on ofFileMustExist, and the fixed size checked further down on
// what is left out here.
const TOpenOptions kOpenOptions{TOpenOption::ofHideReadOnly, TOpenOption::ofNoChangeDir, TOpenOption::ofFileMustExist};

// With no last file the dialog has nothing to offer and opens in the current folder; with one, it
// offers that file again.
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
    // No parent window, and false for Qt's own dialog instead of the desktop's: the handlers look
    // up child widgets by name, which a desktop's dialog would not have.
    std::optional<std::string> Choose(const TOpenDialog& dialog) { return ChooseFile(dialog, nullptr, false); }

    // The order of these two members matters: here_ is built from the path of dir_, and is
    // destroyed before it, so the folder outlives the object that refers to it.
    test::TempDir dir_;
    test::ScopedChdir here_;
};

TEST(NameFilters, ShowEachDescriptionAsWrittenAndMatchEveryPattern) {
    // The description stays whole and a second pair of parentheses is added, with the semicolons
    // between patterns turned into spaces: "*.bmp;*.txt" gives "(*.bmp *.txt)".
    EXPECT_EQ(NameFilters(kFilter), QStringList{"TXT a BMP subory (*.bmp;*.txt) (*.bmp *.txt)"});
    // Four fields make two filters, taken as pairs of description and pattern.
    EXPECT_EQ(NameFilters("Pictures|*.bmp|All|*"), (QStringList{"Pictures (*.bmp)", "All (*)"}));
    EXPECT_TRUE(NameFilters("").isEmpty());
}

// Qt gives a desktop's dialog the text before a filter's first "(" to show,
// and takes the patterns from the last parentheses.
TEST(NameFilters, ShowTheirPatternsInADesktopsDialog) {
    // Ornamental parentheses, U+2768 and U+2769, stand in for the description's own. They look
    // alike but do not compare equal to "(", so the first real "(" is the one before the patterns.
    const QString open = QString::fromUtf8("\u2768"), close = QString::fromUtf8("\u2769");
    const QStringList native = NativeNameFilters(kFilter);
    ASSERT_EQ(native, QStringList{"TXT a BMP subory " + open + "*.bmp;*.txt" + close + " (*.bmp *.txt)"});
    // Cuts the filter as the desktop's dialog does, at the first "(". With plain parentheses in
    // the description, only "TXT a BMP subory" would be left to show.
    const QString shown = native[0].left(native[0].indexOf(u'('));
    EXPECT_EQ(shown.trimmed(), "TXT a BMP subory " + open + "*.bmp;*.txt" + close);
    EXPECT_EQ(native[0].sliced(native[0].lastIndexOf(u'(')), "(*.bmp *.txt)");
    // A description without parentheses is shown as it is.
    EXPECT_EQ(NativeNameFilters("Pictures|*.bmp|All|*"), NameFilters("Pictures|*.bmp|All|*"));
}

// Sizes in the pixels of a 1024 x 768 screen, the window frame as openbox draws it.
TEST(FitOnScreen, KeepsADialogWithinTheScreensFreeArea) {
    // Left, top, right and bottom: the frame takes 2 columns and 25 rows. A 1024 x 768 screen so
    // leaves 1022 x 743 for the dialog, and the 736 rows beside a panel leave 711. Width and
    // height are limited separately, so the panel's row keeps its width of 746.
    const QMargins openbox(1, 20, 1, 5);
    struct Row {
        const char* name;
        QSize wanted;
        QRect available;
        QSize fitted;
    } rows[] = {
        {"fits", {746, 412}, {0, 0, 1024, 768}, {746, 412}},
        {"too wide and too high", {1124, 822}, {0, 0, 1024, 768}, {1022, 743}},
        {"a panel takes 32 rows", {746, 760}, {0, 32, 1024, 736}, {746, 711}},
        {"a tiny screen", {746, 412}, {0, 0, 640, 200}, {638, 175}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(FitOnScreen(row.wanted, row.available, openbox), row.fitted);
    }
}

// A side longer than three quarters of the free area is cut to that, and a dialog that was cut or
// lies partly outside is centred over its window, then pushed back inside. One that has a fitting
// size and place is not moved, even if it is off its window's centre.
TEST(DesktopDialogFrame, BringsAnOversizedDialogOverItsWindowWithinTheScreen) {
    const QRect screen(0, 0, 1024, 768);
    const QRect window(239, 99, 390, 434);  // Tavrik's frame where openbox puts it
    struct Row {
        const char* name;
        QRect dialog, over, available, placed;
    } rows[] = {
        // GTK asks for 1124 x 822; openbox squeezes it onto the whole screen.
        {"GTK's own size", {0, 0, 1024, 768}, window, screen, {50, 28, 768, 576}},
        {"a size that suits the screen stays where it is", {254, 223, 700, 545}, window, screen, {254, 223, 700, 545}},
        {"a window at the bottom right", {0, 0, 1024, 768}, {600, 300, 390, 434}, screen, {256, 192, 768, 576}},
        {"a panel at the top of a large screen",
         {0, 32, 1200, 900},
         {100, 100, 390, 434},
         {0, 32, 1920, 1048},
         {0, 32, 1200, 786}},
        {"small, but partly off the free area", {900, 600, 400, 300}, window, screen, {234, 166, 400, 300}},
    };
    // For GTK's own size, 1024 x 768 becomes 768 x 576. The window's centre is x = 239 + 195 = 434
    // and y = 99 + 217 = 316, so the corner is 434 - 384 = 50 and 316 - 288 = 28. For the window
    // at the bottom right the same sum gives 411 and 229, which the screen's edges limit to 1024 -
    // 768 = 256 and 768 - 576 = 192.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QRect placed = DesktopDialogFrame(row.dialog, row.over, row.available);
        EXPECT_EQ(placed, row.placed);
        EXPECT_TRUE(row.available.contains(placed));
    }
}

// The list as GTK writes it, after the dialog was answered with a name that
// does not exist, one that does, and one another program used too.
const char kRecent[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<xbel version="1.0"
      xmlns:bookmark="http://www.freedesktop.org/standards/desktop-bookmarks"
      xmlns:mime="http://www.freedesktop.org/standards/shared-mime-info"
>
  <bookmark href="file:///home/u/pic.bmp" added="2026-12-17T17:36:35.705236Z" modified="2026-12-17T17:36:35.705241Z" visited="2026-12-17T17:36:35.705237Z">
    <info>
      <metadata owner="http://freedesktop.org">
        <mime:mime-type type="image/bmp"/>
        <bookmark:applications>
          <bookmark:application name="tavrik" exec="&apos;tavrik %u&apos;" modified="2026-12-17T17:36:35.705239Z" count="1"/>
        </bookmark:applications>
      </metadata>
    </info>
  </bookmark>
  <bookmark href="file:///home/u/m%C3%A1j%20%FF%26.bmp" added="2026-12-17T17:36:29.340528Z" modified="2026-12-17T17:36:29.340535Z" visited="2026-12-17T17:36:29.340530Z">
    <info>
      <metadata owner="http://freedesktop.org">
        <mime:mime-type type="image/bmp"/>
        <bookmark:applications>
          <bookmark:application name="tavrik" exec="&apos;tavrik %u&apos;" modified="2026-12-17T17:36:29.340532Z" count="1"/>
        </bookmark:applications>
      </metadata>
    </info>
  </bookmark>
  <bookmark href="file:///home/u/notes.txt" added="2026-12-17T17:30:00.000000Z" modified="2026-12-17T17:36:40.000000Z" visited="2026-12-17T17:30:00.000000Z">
    <info>
      <metadata owner="http://freedesktop.org">
        <mime:mime-type type="text/plain"/>
        <bookmark:applications>
          <bookmark:application name="gedit" exec="&apos;gedit %u&apos;" modified="2026-12-17T17:30:00.000000Z" count="1"/>
          <bookmark:application name="tavrik" exec="&apos;tavrik %u&apos;" modified="2026-12-17T17:36:40.000000Z" count="1"/>
        </bookmark:applications>
      </metadata>
    </info>
  </bookmark>
</xbel>)";

TEST(RecentFilesWithout, TakesOffOnlyTheEntryOfTheNameThisProgramAloneUsed) {
    const QString recent = QString::fromUtf8(kRecent);
    // Cuts one entry out of the list, from the line break before it to the end of its closing tag,
    // 11 characters long. The inner closing tags have a colon after "bookmark" and so do not end
    // the search early. Removing this text must give the expected list exactly, line breaks and
    // indentation included.
    const auto bookmark = [&recent](const char* href) {
        const qsizetype from = recent.indexOf(QString("\n  <bookmark href=\"") + href);
        return recent.sliced(from, recent.indexOf(u"</bookmark>", from) + 11 - from);
    };
    // The name as the file system spells it: "máj", a byte that is not UTF-8, "&".
    const auto without = RecentFilesWithout(recent, "/home/u/m\xc3\xa1j \xff&.bmp", "tavrik");
    ASSERT_TRUE(without.has_value());
    // The list spells the name percent-encoded, byte by byte: C3 A1 for "á", 20 for the space, FF
    // for the odd byte and 26 for "&". The entries around it must come back unchanged.
    EXPECT_EQ(*without, QString(recent).remove(bookmark("file:///home/u/m%C3%A1j%20%FF%26.bmp")));
    EXPECT_EQ(RecentFilesWithout(recent, "/home/u/pic.bmp", "tavrik"),
              QString(recent).remove(bookmark("file:///home/u/pic.bmp")));

    // No value means there is nothing to take off, as opposed to a list that came out the same. An
    // entry that another program shares has to stay, since it is that program's record too.
    EXPECT_EQ(RecentFilesWithout(recent, "/home/u/notes.txt", "tavrik"), std::nullopt);  // gedit's too
    EXPECT_EQ(RecentFilesWithout(recent, "/home/u/pic.bmp", "other"), std::nullopt);
    EXPECT_EQ(RecentFilesWithout(recent, "/home/u/missing.bmp", "tavrik"), std::nullopt);
    // The start of a listed name is not a match: "/home/u/pic" must not take off "pic.bmp".
    EXPECT_EQ(RecentFilesWithout(recent, "/home/u/pic", "tavrik"), std::nullopt);
    // Without its last 10 characters the text ends inside the last entry's closing tag. The entry
    // for pic.bmp is still whole, but a list that is not well-formed is left alone.
    EXPECT_EQ(RecentFilesWithout(recent.first(recent.size() - 10), "/home/u/pic.bmp", "tavrik"), std::nullopt);
}

// Qt's dialog opens too narrow for its detail view ("638...tes", "Win...age");
// it shows every column whole, over its window, within the screen.
TEST_F(Chooser, ShowsEachColumnWholeOverItsWindow) {
    dir_.Write("picture.bmp", std::string(638, 'x'));
    dir_.Write("notes.txt", "x");
    std::filesystem::create_directory(dir_.File("sub"));
    QWidget window;
    window.setGeometry(200, 150, 388, 409);
    window.show();
    std::vector<std::pair<int, int>> widths;  // each column's width and what its cells take
    int columns = 0, viewport = 0;
    QRect frame, parent, available;
    // The sizes and frames are read before reject, while the dialog is still laid out on the
    // screen.
    test::WhenShown<QFileDialog>([&](QFileDialog& dialog) {
        auto* tree = dialog.findChild<QTreeView*>("treeView");
        // Qt reads a folder in the background, so the rows arrive some time after the dialog
        // shows. Three are expected: two files and the folder "sub".
        const auto rows = [tree] { return tree->model()->rowCount(tree->rootIndex()); };
        (void)QTest::qWaitFor([&] { return rows() == 3; }, 3000);
        // The cast is needed because sizeHintForColumn is protected in QTreeView but public in its
        // base class.
        for (int column = 0; column < tree->header()->count(); ++column)
            widths.emplace_back(tree->header()->sectionSize(column),
                                static_cast<QAbstractItemView*>(tree)->sizeHintForColumn(column));
        columns = tree->header()->length();
        viewport = tree->viewport()->width();
        frame = dialog.frameGeometry();
        parent = window.frameGeometry();
        available = dialog.screen()->availableGeometry();
        dialog.reject();
    });
    EXPECT_EQ(ChooseFile(OpenDialog(), &window, false), std::nullopt);
    // Stops here if the handler did not run or found other columns, since the loop below indexes
    // up to 3.
    ASSERT_EQ(widths.size(), 4U);
    // Starts after column 0, the name, whose width is not held to its contents.
    for (std::size_t column = 1; column < 4; ++column) {
        SCOPED_TRACE(column);
        EXPECT_GE(widths[column].first, widths[column].second);
    }
    // The columns together fit the visible part of the tree, so none is reached by scrolling
    // sideways.
    EXPECT_LE(columns, viewport);
    EXPECT_TRUE(available.contains(frame))
        << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
    // Centring halves widths and heights in whole pixels, so the two centres may lie a few pixels
    // apart.
    EXPECT_LE((frame.center() - parent.center()).manhattanLength(), 4);
}

TEST_F(Chooser, ShowsTheOneFileTypeAndListsBothKindsOnly) {
    for (const char* name : {"a.bmp", "b.txt", "c.hex", "D.BMP"}) dir_.Write(name, "x");
    std::vector<std::string> listed;
    QString shownType;
    QString folder;
    bool fixedSize = false;
    test::WhenShown<QFileDialog>([&](QFileDialog& dialog) {
        auto* types = dialog.findChild<QComboBox*>("fileTypeCombo");
        // With more or fewer types than one, shownType stays empty and the check after the call
        // fails.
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
    // Sorted by byte value, capitals come first, so the expected order does not depend on how the
    // dialog sorts.
    std::sort(listed.begin(), listed.end());
    // Patterns match in any case, as the dialog users know; Open itself then
    // tells ".BMP" from ".bmp".
    EXPECT_EQ(listed, (std::vector<std::string>{"D.BMP", "a.bmp", "b.txt"}));
    EXPECT_TRUE(fixedSize);  // the Open command's options leave out ofEnableSizing
}

// The bitmap a preparation window saves: a name offered in its folder,
// ".bmp" added to one without an extension.
TEST_F(Chooser, SavesABitmapUnderTheNameOfferedOrOneTyped) {
    // The offered file lies in a subfolder, not in the current folder, so the folder check shows
    // that the dialog follows the name it is given.
    std::filesystem::create_directory(dir_.File("pictures"));
    const std::string offered = dir_.File("pictures/photo.bmp");
    const struct {
        const char* name;
        QString typed;  // nothing: the name offered is taken
        std::optional<std::string> chosen;
    } rows[] = {
        {"the name offered", "", offered},
        {"a name without an extension", "logo", dir_.File("pictures/logo.bmp")},
        {"cancelled", "-", std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        QString shownType, folder, selected;
        bool saving = false;
        test::WhenShown<QFileDialog>([&](QFileDialog& dialog) {
            auto* types = dialog.findChild<QComboBox*>("fileTypeCombo");
            if (types != nullptr && types->count() == 1) shownType = types->itemText(0);
            folder = dialog.directory().absolutePath();
            saving = dialog.acceptMode() == QFileDialog::AcceptSave;
            // Read before anything is typed, so it is the name offered in each row; value(0) gives
            // an empty string if nothing is selected.
            selected = dialog.selectedFiles().value(0);
            // "-" is this table's mark for cancelling, not a name to type.
            if (row.typed == "-") return dialog.reject();
            if (!row.typed.isEmpty()) dialog.findChild<QLineEdit*>("fileNameEdit")->setText(row.typed);
            // accept is protected in QFileDialog, so it is invoked by name as a slot.
            QMetaObject::invokeMethod(&dialog, "accept");
        });
        EXPECT_EQ(ChooseBitmapFile(offered, nullptr, false), row.chosen);
        EXPECT_TRUE(saving);
        EXPECT_EQ(shownType.toStdString(), "BMP subory (*.bmp)");
        EXPECT_EQ(folder.toStdString(), dir_.File("pictures"));
        EXPECT_EQ(selected.toStdString(), offered);
        EXPECT_EQ(dir_.Listing(), "pictures") << "the dialog writes nothing";
    }
}

// Asked for the desktop's dialog where there is none (as on the offscreen
// platform), Qt shows its own, and the filter as it is written.
TEST_F(Chooser, ShowsTheFilterAsWrittenWhereTheDesktopHasNoDialog) {
    QString shownType;
    test::WhenShown<QFileDialog>([&](QFileDialog& dialog) {
        auto* types = dialog.findChild<QComboBox*>("fileTypeCombo");
        if (types != nullptr && types->count() == 1) shownType = types->itemText(0);
        dialog.reject();
    });
    // The last argument asks for the desktop's dialog. The type expected below has plain
    // parentheses, not the ornamental ones of NativeNameFilters.
    EXPECT_EQ(ChooseFile(OpenDialog(), nullptr, true), std::nullopt);
    EXPECT_EQ(shownType.toStdString(), "TXT a BMP subory (*.bmp;*.txt)");
}

TEST_F(Chooser, AcceptsOnlyAnExistingFile) {
    dir_.Write("here.bmp", "x");
    QString warning;
    bool stayedOpen = false;
    test::WhenShown<QFileDialog>([&](QFileDialog& dialog) {
        // Set up before the missing name is chosen, because the warning opens during that choice
        // and has to be answered before the dialog goes on.
        test::WhenShown<QMessageBox>([&](QMessageBox& box) {
            warning = box.text();
            box.accept();
        });
        test::Choose(dialog, dir_.File("missing.bmp"));
        // Read between the two choices: a dialog that had accepted the missing file would be
        // closed by now.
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
    // The file chosen is in "sub", so a dialog that moved the current folder along with the choice
    // would fail here.
    EXPECT_EQ(std::filesystem::current_path().string(), dir_.Path());
}

TEST_F(Chooser, OpensFilesWhoseNamesAreNotUtf8) {
    // Bytes such as FF and FE do not occur in UTF-8. Qt decodes each odd byte to the same
    // replacement character, so F0 and F1 in the twins' names give one and the same text.
    dir_.Write("pic\xff.bmp", "x");
    std::filesystem::create_directory(dir_.File("odd\xfe"));
    dir_.Write("odd\xfe/text\xfd.txt", "x");
    dir_.Write("twin\xf0.bmp", "x");
    dir_.Write("twin\xf1.bmp", "x");
    dir_.Write("\xc5\xbelt\xc3\xbd.bmp", "x");  // "žltý.bmp", proper UTF-8

    // Gives a path as Qt holds it after decoding. The odd bytes are lost in it, and NativePath has
    // to come back to the name on disk, also where the folder's name is the odd one.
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
    // Four of these are to be listed: a.bmp, pic and the two twins. The .hex file does not match
    // the filter, the name with a leading dot is hidden, and the folder made below is not listed
    // although its name ends in ".bmp".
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
                // Both twins match this text and the loop keeps the later one, which has to be the
                // file with F1.
                if (index.data().toString() == "twin" + odd + ".txt") twin = index;  // the second of the two
            }
            // The dialog must be closed on this path too, or ChooseFile would not return; the
            // checks below then fail instead.
            if (!twin.isValid()) return dialog.reject();
            // The click goes to a position in the viewport, so the row has to be scrolled into
            // view before its rectangle is taken.
            list->scrollTo(twin);
            const QPoint at = list->visualRect(twin).center();
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
            typed = dialog.findChild<QLineEdit*>("fileNameEdit")->text();
            // No accept follows here: the double-click alone has to open the file.
            if (how == kDoubleClick) return QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
            // The list and the tree are views of one model, so sorting the tree by size after the
            // click can move the list's rows. The choice has to stay with the file clicked, not
            // with its row number.
            if (how == kClickSortThenOpen)
                dialog.findChild<QTreeView*>("treeView")->sortByColumn(1, Qt::DescendingOrder);
            QMetaObject::invokeMethod(&dialog, "accept");
        });
        // The name field reads the same for both twins, so this result can come only from the row
        // that was clicked.
        EXPECT_EQ(Choose(OpenDialog()), dir_.File("twin\xf1.txt"));
        EXPECT_EQ(listed, (QStringList{"a.bmp", "pic" + odd + ".bmp", "twin" + odd + ".txt", "twin" + odd + ".txt"}))
            << listed.join(" | ").toStdString();
        EXPECT_EQ(typed, "twin" + odd + ".txt");
    }
}

}  // namespace
}  // namespace tavrik
