/*
 * Drives the real main window as a user would, with mouse, keys, drops and answered dialogs, and
 * checks the widgets, the form behind them and the files written. The fixture works in a temporary
 * folder that is also the working directory, since SAVE writes its listing there. Dialogs are
 * modal, so a test sets up its answer first and then triggers what shows them. Expected listings
 * come from a headless form or from the command-line tool run on the same input. A derived fixture
 * swaps the picture reader for one that returns a fixed picture.
 */
#include "gui/tavrik_window.h"

#include <gtest/gtest.h>
#include <QAccessible>
#include <QAction>
#include <QFileDialog>
#include <QFontInfo>
#include <QIcon>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QToolButton>
#include <QUrl>
#include <filesystem>

#include "command/prepare_choices.h"
#include "gui/file_chooser.h"
#include "gui/message_box.h"
#include "gui/picture_view.h"
#include "picture/prepared_bitmap.h"
#include "prepare_window/prepare_window.h"
#include "support/bitmaps.h"
#include "support/modal.h"
#include "support/temp_dir.h"
#include "toolkit/charset.h"
#include "toolkit/errors.h"

namespace tavrik {
namespace {

using namespace std::string_literals;

// Gives UTF-8 bytes, so that expected values can be plain string literals.
std::string Text(const QString& s) { return s.toStdString(); }

// Appends the low `bytes` bytes of the value, lowest first, as bitmap headers store their numbers:
// 40 in four bytes becomes 28 00 00 00. More than four bytes would shift a 32-bit value by 32,
// which C++ leaves undefined.
void PutLe(std::string& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// A bitmap with the usual 40-byte header, rows bottom row first as `rows` holds
// them; a one-bit one has the palette of black and white.
std::string BitmapFile(int width, int height, int bits, const std::string& rows) {
    // The s suffix keeps the zero bytes; a plain literal would end at the first of them. The
    // palette is two entries of four bytes, black as entry 0 and white as entry 1.
    const std::string palette = bits == 1 ? "\0\0\0\0\xFF\xFF\xFF\0"s : "";
    // The pixels start after 14 bytes of file header, 40 of bitmap header and the palette: at 54
    // for 24 bits, at 62 for one bit.
    const std::uint32_t offset = 54 + static_cast<std::uint32_t>(palette.size());
    std::string file = "BM";
    // The size of the whole file. For 128 x 64 at one bit that is 62 + 64 * 16 = 1086.
    PutLe(file, offset + static_cast<std::uint32_t>(rows.size()), 4);
    PutLe(file, 0, 4);
    PutLe(file, offset, 4);
    PutLe(file, 40, 4);
    PutLe(file, static_cast<std::uint32_t>(width), 4);
    // A positive height is what tells a reader that the bottom row comes first.
    PutLe(file, static_cast<std::uint32_t>(height), 4);
    PutLe(file, 1, 2);
    PutLe(file, static_cast<std::uint32_t>(bits), 2);
    PutLe(file, 0, 4);
    PutLe(file, static_cast<std::uint32_t>(rows.size()), 4);
    PutLe(file, 2835, 4);
    PutLe(file, 2835, 4);
    // Colours used and colours important: two for the one-bit palette. Zero goes with the deeper
    // bitmaps, which have no palette here.
    PutLe(file, bits == 1 ? 2 : 0, 4);
    PutLe(file, bits == 1 ? 2 : 0, 4);
    return file + palette + rows;
}

// Rows of bytes that are not all alike, so that a listing taken from the wrong
// place shows it.
std::string SomeRows(std::size_t bytes) {
    std::string rows(bytes, '\0');
    // The term i / 7 breaks the repeat that i * 37 alone would have after 256 bytes: byte 0 is 0,
    // while byte 256 is 36. A listing shifted by a whole 256 bytes therefore still differs.
    for (std::size_t i = 0; i < bytes; ++i) rows[i] = static_cast<char>((i * 37 + i / 7) & 0xFF);
    return rows;
}

// The one-bit bitmap with palette entry 0 white: the display shows it as a
// viewer does.
std::string DarkSetBitsFile(const test::PixelBits& pixels) {
    std::string file = test::MonoBitmapFile(pixels);
    // Bytes 54 to 61 are the two palette entries, right behind the headers. Entry 0 becomes white
    // and entry 1 black, and the pixel bits stay as they were, so a set bit now stands for a dark
    // dot.
    return file.replace(54, 8, "\xFF\xFF\xFF\0\0\0\0\0"s);
}

// What tavrik-cli writes to `output` when run with `arguments` in a folder of
// its own: the bytes the window has to write for the same files.
std::string CliWrites(const QStringList& arguments, const std::string& output) {
    // A folder apart from the test's own, because the tool and the window write the same file
    // names, temp.hex and text.hex. Files named in the arguments need paths that hold from this
    // folder too, hence dir_.File() in the callers.
    const test::TempDir folder;
    QProcess cli;
    cli.setWorkingDirectory(QString::fromStdString(folder.Path()));
    cli.start(TAVRIK_CLI, arguments);
    // False when the tool did not start or was not done within a minute. The exit status and code
    // are looked at after that, as they say something only about a process that ended.
    const bool finished = cli.waitForFinished(60000);
    EXPECT_TRUE(finished && cli.exitStatus() == QProcess::NormalExit && cli.exitCode() == 0)
        << "tavrik-cli " << Text(arguments.join(' ')) << ": " << cli.readAllStandardError().toStdString();
    // When there is no output the caller compares with this sentence, so its failure message tells
    // the reason.
    return std::filesystem::exists(folder.File(output)) ? folder.Read(output) : "(tavrik-cli wrote nothing)";
}

QString Q(const std::string& path) { return QString::fromStdString(path); }

// The real window, shown on the offscreen screen, in a folder of its own. The
// file dialog is Qt's own, answered through its public interface; error and
// warning boxes are recorded instead of shown.
class Window : public ::testing::Test {
protected:
    // Entering the folder in the initializer list means that the application and the window,
    // declared after it, are already built with it as the working directory.
    Window() : here_(dir_.Path()) {
        // Both reports are recorded rather than put up as boxes that would wait for an answer. A
        // test can then count them, and failures stay apart from warnings.
        window_.ReportError = [this](const ErrorBox& box) { boxes_.push_back(box); };
        window_.ReportWarning = [this](const ErrorBox& box) { warnings_.push_back(box); };
        window_.show();
        // Visibility, focus and grabbed pixels mean something only once the window is on the
        // screen, so the tests start from an exposed window.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window_));
    }

    // Looks a widget up by its object name. T must be a class the widget really has, or nothing is
    // found; that is recorded as a failure and null is returned, as EXPECT does not end the test.
    template <typename T>
    T* Find(const char* name) {
        T* widget = window_.findChild<T*>(name);
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    // The designed places are relative to this widget, which lies below the menu bar.
    QWidget* Client() { return window_.centralWidget(); }
    // Gives null unless the menu bar holds exactly one action, so a second entry in the menu shows
    // up as a failure in the first test.
    QAction* Open1() {
        const QList<QAction*> actions = window_.menuBar()->actions();
        return actions.size() == 1 ? actions.front() : nullptr;
    }

    // Chooses "Open" and picks `path` in the file dialog.
    void Open(const std::string& path) {
        // The answer has to be waiting before trigger(), which comes back only when the dialog is
        // closed. After Open() a test can therefore look at the result at once.
        test::WhenShown<QFileDialog>([path](QFileDialog& dialog) { test::Choose(dialog, path); });
        Open1()->trigger();
    }
    void Click(QAbstractButton* button) { QTest::mouseClick(button, Qt::LeftButton); }

    // Keys as the user presses them: to the widget with the focus.
    void Press(Qt::Key key, Qt::KeyboardModifiers held = Qt::NoModifier) {
        // The focus widget is null while no window of the application is active; the key then goes
        // to the window itself.
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus != nullptr ? focus : &window_, key, held);
    }
    // Answers the file dialog with `path` when it shows; the keys then open it.
    void AnswerDialog(const std::string& path) {
        test::WhenShown<QFileDialog>([path](QFileDialog& dialog) { test::Choose(dialog, path); });
    }
    // Needed before tests that use the focus, since Qt names a focus widget only in an active
    // window. A test calls it again after a dialog, which takes the activation away.
    void Activate() {
        window_.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window_));
    }

    // The order of these members matters. They are destroyed from the last to the first: the
    // window goes before the application object it refers to, then the old working directory comes
    // back, and the folder is removed when it is no longer the current one.
    test::TempDir dir_;
    test::ScopedChdir here_;
    // The boxes take their caption from this path: folder and extension are dropped and TOOL
    // becomes "Tool". The window's title does not depend on it.
    TApplication app_{"/opt/tools/TOOL.EXE"};
    // With Qt's own dialog there is a QFileDialog widget for the callbacks to find and answer; a
    // dialog of the desktop would offer none.
    TavrikWindow window_{app_, /*nativeDialog=*/false};
    std::vector<ErrorBox> boxes_;
    std::vector<ErrorBox> warnings_;
};

TEST_F(Window, StartsWithEmptyPanesGreyedButtonsAndOpenAloneInTheMenu) {
    EXPECT_EQ(Text(window_.windowTitle()), "Tavrik");
    // One size is all the icon has, so a second or a scaled one would make the lists differ.
    EXPECT_EQ(window_.windowIcon().availableSizes(), QList<QSize>{QSize(64, 64)});
    ASSERT_NE(Open1(), nullptr);
    // The form's caption, with a mnemonic marker only the widget has.
    EXPECT_EQ(Text(Open1()->text()), "&Open");
    EXPECT_EQ(window_.Form().open1.Caption, "Open");
    EXPECT_EQ(Open1()->menu(), nullptr);
    EXPECT_TRUE(Open1()->shortcut().isEmpty());

    // ADD is Button1 and SAVE is Speed2 in all the tests below.
    auto* add = Find<QPushButton>("Button1");
    auto* save = Find<QToolButton>("Speed2");
    EXPECT_EQ(Text(add->text()), "ADD");
    EXPECT_FALSE(add->isEnabled());
    EXPECT_EQ(Text(save->text()), "SAVE");
    EXPECT_FALSE(save->isEnabled());
    EXPECT_TRUE(save->autoRaise());
    // SAVE takes no focus, so Tab passes it by. The tests of the Tab order below count on this.
    EXPECT_EQ(save->focusPolicy(), Qt::NoFocus);

    // isVisible() is true only when the parents are shown as well, so these lines need the window
    // that the fixture has put up.
    EXPECT_FALSE(Find<QPlainTextEdit>("RichEdit1")->isVisible());
    EXPECT_TRUE(Find<QPlainTextEdit>("RichEdit2")->isVisible());
    EXPECT_TRUE(Find<QPlainTextEdit>("RichEdit2")->toPlainText().isEmpty());
    EXPECT_TRUE(Find<PictureView>("Image1")->Image().isNull());
    EXPECT_EQ(Text(Find<QLabel>("Label2")->text()), "Velkost v bytoch:");
    EXPECT_TRUE(Find<QLabel>("Label3")->text().isEmpty());
    EXPECT_TRUE(Find<QLabel>("Label1")->text().isEmpty());
    EXPECT_TRUE(boxes_.empty());
}

TEST_F(Window, PlacesEveryControlAsDesigned) {
    EXPECT_EQ(Client()->size(), QSize(388, 391));
    // Places are x, y, width and height in the client area. Image1 is 336 x 192, four screen
    // pixels for each of the 84 x 48 dots; the bevel and the source pane around it are one pixel
    // larger both ways.
    const struct {
        const char* name;
        QRect place;
    } rows[] = {
        {"Speed2", {272, 328, 89, 25}}, {"Label1", {200, 336, 3, 13}},     {"Image1", {24, 8, 336, 192}},
        {"Bevel1", {24, 8, 337, 193}},  {"Label3", {128, 376, 5, 13}},     {"RichEdit1", {24, 8, 337, 193}},
        {"Button1", {24, 328, 75, 25}}, {"RichEdit2", {8, 216, 369, 105}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Find<QWidget>(row.name)->geometry(), row.place);
    }
    // Label2 fits its text and ends before the number behind it starts.
    const QRect label2 = Find<QLabel>("Label2")->geometry();
    EXPECT_EQ(label2.topLeft(), QPoint(24, 376));
    EXPECT_EQ(label2.height(), 13);
    // Label3 starts at 128. Label2 starts at 24, so its text may be at most 104 pixels wide: 24 +
    // 104 - 1 = 127.
    EXPECT_LT(label2.right(), 128);

    // Resizing the window moves nothing.
    window_.resize(600, 600);
    // Lets the resize be handled before looking. Without the pause a layout that moves the
    // controls later could go unnoticed.
    QTest::qWait(20);
    EXPECT_EQ(Find<QWidget>("RichEdit2")->geometry(), QRect(8, 216, 369, 105));
}

TEST_F(Window, PanesAndTheButtonLieOverTheGraphicControls) {
    // Qt keeps child widgets in their stacking order, the lowest first, so a larger index means
    // nearer to the user.
    const QObjectList order = Client()->children();
    const auto depth = [&](const char* name) { return order.indexOf(Find<QWidget>(name)); };
    // The bevel's frame is drawn over the picture's edge, so the picture has to come first.
    EXPECT_LT(depth("Image1"), depth("Bevel1"));
    for (const char* windowed : {"RichEdit1", "Button1", "RichEdit2"})
        for (const char* graphic : {"Speed2", "Label1", "Image1", "Bevel1", "Label2", "Label3"}) {
            SCOPED_TRACE(std::string(windowed) + " over " + graphic);
            EXPECT_GT(depth(windowed), depth(graphic));
        }
}

TEST_F(Window, UsesTheDesignedFonts) {
    // QFontInfo tells about the font really in use, while QFont would only repeat what was asked
    // for. A font that the machine replaces by another one shows up here.
    const QFontInfo pane(Find<QWidget>("RichEdit2")->font());
    EXPECT_TRUE(pane.fixedPitch());
    EXPECT_EQ(pane.pixelSize(), 11);
    EXPECT_EQ(QFontInfo(Find<QWidget>("RichEdit1")->font()).family(), pane.family());

    for (const char* name : {"Label2", "Label3", "Speed2"}) {
        SCOPED_TRACE(name);
        const QFontInfo bold(Find<QWidget>(name)->font());
        EXPECT_FALSE(bold.fixedPitch());
        EXPECT_TRUE(bold.bold());
        EXPECT_EQ(bold.pixelSize(), 11);
    }
    auto* add = Find<QPushButton>("Button1");
    EXPECT_TRUE(QFontInfo(add->font()).bold());
    EXPECT_EQ(QFontInfo(add->font()).pixelSize(), 13);
    // The colour group is named because ADD is greyed at this point. Without it the palette would
    // answer with the colour of the greyed button, not the one the user sees when it is enabled.
    EXPECT_EQ(add->palette().color(QPalette::Active, QPalette::ButtonText), QColor(Qt::red));
    EXPECT_FALSE(QFontInfo(window_.font()).bold());
    EXPECT_EQ(QFontInfo(window_.font()).pixelSize(), 11);

    for (const char* name : {"RichEdit1", "RichEdit2"}) {
        SCOPED_TRACE(name);
        auto* edit = Find<QPlainTextEdit>(name);
        // Without wrapping, one line of a listing stays one line on the screen, and the horizontal
        // scroll bar comes up when a line is too long.
        EXPECT_EQ(edit->lineWrapMode(), QPlainTextEdit::NoWrap);
        EXPECT_FALSE(edit->isReadOnly());
        EXPECT_EQ(edit->horizontalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
        EXPECT_EQ(edit->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    }
}

TEST_F(Window, ClickingAGreyedButtonDoesNothing) {
    Click(Find<QPushButton>("Button1"));
    Click(Find<QToolButton>("Speed2"));
    EXPECT_TRUE(boxes_.empty());
    EXPECT_TRUE(window_.Form().RichEdit2.Text().empty());
    EXPECT_EQ(window_.Form().State.TotalBytes, 0);
    // An empty listing of the folder shows that SAVE wrote no file, not even an empty one.
    EXPECT_EQ(dir_.Listing(), "");
}

TEST_F(Window, OpenAddSaveThroughTheWidgetsWritesWhatTheFormWrites) {
    const test::PixelBits pixels = test::PatternPixels(7);
    dir_.Write("picture.bmp", test::MonoBitmapFile(pixels));
    // Opening a file elsewhere must not move the working directory, since the listing is saved
    // under a relative name and would land in another folder.
    const std::string here = std::filesystem::current_path();

    Open(dir_.File("picture.bmp"));
    EXPECT_EQ(std::filesystem::current_path(), here);
    auto* add = Find<QPushButton>("Button1");
    auto* save = Find<QToolButton>("Speed2");
    EXPECT_TRUE(add->isEnabled());
    EXPECT_TRUE(save->isEnabled());

    // Each dot of the picture is shown as a 4 x 4 block.
    auto* image1 = Find<PictureView>("Image1");
    ASSERT_EQ(image1->Image().size(), QSize(84, 48));
    const QImage shown = image1->grab().toImage();
    // The corners, the middle and one dot beside them. The last dot (83, 47) begins at (332, 188)
    // and its block ends at (335, 191), the last pixel of the 336 x 192 widget.
    for (const QPoint dot : {QPoint(0, 0), QPoint(83, 47), QPoint(41, 23), QPoint(7, 40)}) {
        // Puts the dot into one number for the message: (41, 23) reads 4123.
        SCOPED_TRACE(dot.x() * 100 + dot.y());
        const QRgb want = image1->Image().pixel(dot);
        EXPECT_EQ(shown.pixel(dot * 4), want);
        EXPECT_EQ(shown.pixel(dot * 4 + QPoint(3, 3)), want);
    }

    Click(add);
    EXPECT_FALSE(add->isEnabled());
    // One bit for each dot: 84 * 48 / 8 = 504 bytes.
    EXPECT_EQ(Text(Find<QLabel>("Label3")->text()), "504");
    EXPECT_EQ(Find<QPlainTextEdit>("RichEdit2")->document()->blockCount(), 32 + 1);  // the last line's break
    Click(save);
    EXPECT_FALSE(save->isEnabled());
    EXPECT_TRUE(boxes_.empty());

    // The same road on a headless form gives the same file.
    TTavrik headless;
    headless.FormCreate();
    // The Chooser stands in for the dialog and answers with the path, so this form needs no
    // widgets at all.
    headless.OpenDialog1.Chooser = [&](const TOpenDialog&) { return dir_.File("picture.bmp"); };
    // Another name, so that both listings lie in the folder side by side and neither overwrites
    // the other.
    headless.ImageListingName = "headless.hex";
    headless.open1Click();
    headless.Button1Click();
    headless.Speed2Click();
    EXPECT_EQ(dir_.Read("temp.hex"), dir_.Read("headless.hex"));
    // SAVE closes the listing with the end-of-file record of the Intel HEX format, on a line of
    // its own. The comparison above would also hold if both files lacked it.
    EXPECT_TRUE(dir_.Read("temp.hex").ends_with("\r\n:00000001FF\r\n"));
}

TEST_F(Window, AFailureIsReportedWithTheExecutablesNameAsCaption) {
    // The file does not begin with the letters BM that mark a bitmap, so it fails while it is
    // being read, after the steps that come before that.
    dir_.Write("broken.bmp", "XX not a bitmap");
    Open(dir_.File("broken.bmp"));
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].Caption, "Tool");
    EXPECT_EQ(boxes_[0].Text, "Bitmap image is not valid.");
    // The widgets show what the steps before the failure left.
    EXPECT_TRUE(Find<QPushButton>("Button1")->isEnabled());
    EXPECT_FALSE(Find<QPlainTextEdit>("RichEdit1")->isVisible());

    // The second box shows that a reported failure leaves the window working: the next click is
    // run, and what goes wrong in it is reported as well.
    Click(Find<QPushButton>("Button1"));
    ASSERT_EQ(boxes_.size(), 2u);
    EXPECT_EQ(boxes_[1].Text, "'' is not a valid integer value.");
}

TEST_F(Window, WhatTheUserTypesIsTheTextThatSaveConverts) {
    dir_.Write("note.txt", "AB\r\n");
    Open(dir_.File("note.txt"));
    auto* source = Find<QPlainTextEdit>("RichEdit1");
    ASSERT_TRUE(source->isVisible());
    // The widget separates lines with a single line feed, while the pane behind it holds CR LF.
    // The comparison of the saved files further down shows that the pair is restored.
    EXPECT_EQ(Text(source->toPlainText()), "AB\n");
    source->moveCursor(QTextCursor::End);
    // These keys change only the widget. The click on SAVE has to bring them into the form before
    // it converts, or the listing would lack "Cd".
    QTest::keyClicks(source, "Cd");
    Click(Find<QToolButton>("Speed2"));
    EXPECT_TRUE(boxes_.empty());
    // The size shown for a text does not follow its length: these six characters give 8192, the
    // number of positions that SAVE reads.
    EXPECT_EQ(Text(Find<QLabel>("Label3")->text()), "8192");

    // The file holds what the pane should contain after the typing, so a headless form that opens
    // it has to write the same listing.
    dir_.Write("typed.txt", "AB\r\nCd");
    TTavrik headless;
    headless.OpenDialog1.Chooser = [&](const TOpenDialog&) { return dir_.File("typed.txt"); };
    headless.TextListingName = "headless.hex";
    headless.open1Click();
    headless.Speed2Click();
    EXPECT_EQ(dir_.Read("text.hex"), dir_.Read("headless.hex"));
}

TEST_F(Window, AfterATextSaveThePaneShowsWhereTheLastReadStopped) {
    // 100 lines of 100 characters: longer than the 8192 positions read.
    std::string text;
    // 99 times x, a letter that changes from line to line and CR LF make 102 positions a line, so
    // the 100 lines hold 10200.
    for (int line = 0; line < 100; ++line) text += std::string(99, 'x') + static_cast<char>('a' + line % 26) + "\r\n";
    dir_.Write("long.txt", text);
    Open(dir_.File("long.txt"));
    Click(Find<QToolButton>("Speed2"));
    ASSERT_TRUE(boxes_.empty());

    const int start = window_.Form().RichEdit1.SelStart();
    // Nothing in this test selects text, so a start beyond 0 shows that SAVE itself moved the
    // selection as it read.
    ASSERT_GT(start, 0);
    const QTextCursor cursor = Find<QPlainTextEdit>("RichEdit1")->textCursor();
    EXPECT_EQ(cursor.block().blockNumber(), start / 102);
    EXPECT_EQ(cursor.selectionStart() - cursor.block().position(), start % 102);
    // The lengths are equal as long as the selection lies within one line, for a break would count
    // twice in the pane.
    EXPECT_EQ(cursor.selectedText().size(), window_.Form().RichEdit1.SelLength());
}

TEST_F(Window, AddAndSaveLeaveTheListingPanesCaretSelectionAndView) {
    dir_.Write("picture.bmp", test::MonoBitmapFile(test::PatternPixels(3)));
    auto* listing = Find<QPlainTextEdit>("RichEdit2");
    for (int image = 0; image < 2; ++image) {
        Open(dir_.File("picture.bmp"));
        Click(Find<QPushButton>("Button1"));
    }
    ASSERT_TRUE(boxes_.empty());
    auto* down = listing->verticalScrollBar();
    ASSERT_GT(down->maximum(), 20);
    down->setValue(20);
    // Selected from the end back to the start, inside line 25.
    QTextCursor cursor(listing->document()->findBlockByNumber(25));
    // The anchor goes to column 9 and the caret back to column 5, which selects four characters
    // backward. A restored selection that ran forward would swap the two numbers.
    cursor.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, 9);
    cursor.movePosition(QTextCursor::Left, QTextCursor::KeepAnchor, 4);
    listing->setTextCursor(cursor);
    // Setting the cursor may have scrolled the pane to show it, so the view is put back before it
    // serves as the starting point.
    down->setValue(20);
    const QString selected = cursor.selectedText();

    // Compares line and column rather than positions in the text, and anchor and caret separately,
    // so the direction of the selection is checked after each step.
    const auto expectKept = [&](const char* after) {
        SCOPED_TRACE(after);
        const QTextCursor now = listing->textCursor();
        EXPECT_EQ(now.block().blockNumber(), 25);
        EXPECT_EQ(now.position() - now.block().position(), 5);
        EXPECT_EQ(now.anchor() - now.block().position(), 9);
        EXPECT_EQ(now.selectedText(), selected);
        EXPECT_EQ(down->value(), 20);
    };
    Open(dir_.File("picture.bmp"));
    expectKept("Open");
    Click(Find<QPushButton>("Button1"));
    expectKept("ADD");
    Click(Find<QToolButton>("Speed2"));
    expectKept("SAVE");
    ASSERT_TRUE(boxes_.empty());

    // Typing replaces the selection where it is, and the next event takes it.
    const std::u32string before = window_.Form().RichEdit2.Line(25);
    QTest::keyClicks(listing, "X");
    // Typing alone does not reach the form. Opening a file is the event that makes the window take
    // it over.
    Open(dir_.File("picture.bmp"));
    const TRichEdit& pane = window_.Form().RichEdit2;
    EXPECT_EQ(pane.Line(25), before.substr(0, 5) + U"X" + before.substr(9));
    // The caret stands behind the X, at column 5 + 1 = 6. Searching for the line's text finds the
    // right place because the X is no hexadecimal digit and so makes the line differ from the
    // others.
    EXPECT_EQ(pane.SelStart(), static_cast<int>(pane.Text().find(pane.Line(25))) + 6);
    EXPECT_EQ(window_.Form().RichEdit2.SelLength(), 0);
}

TEST_F(Window, EnterOrSpaceOnTheFocusedAddClicksIt) {
    dir_.Write("picture.bmp", test::MonoBitmapFile(test::AllPixels(false)));
    window_.activateWindow();
    // setFocus() takes effect at once only in an active window.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window_));
    auto* add = Find<QPushButton>("Button1");
    int total = 0;
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}) {
        SCOPED_TRACE(key);
        // A new Open is needed for each key, as ADD greys itself after it has run. The total goes
        // on growing over the rounds: 504, 1008, 1512.
        Open(dir_.File("picture.bmp"));
        add->setFocus();
        QTest::keyClick(add, key);
        total += 504;
        EXPECT_EQ(Text(Find<QLabel>("Label3")->text()), std::to_string(total));
        EXPECT_FALSE(add->isEnabled());
    }
    EXPECT_TRUE(boxes_.empty());
}

TEST_F(Window, TabMovesFromTheSourcePaneToAddToTheListingPane) {
    dir_.Write("picture.bmp", test::MonoBitmapFile(test::AllPixels(false)));
    dir_.Write("note.txt", "text");
    // Both files are needed to have all three stops: the bitmap enables ADD, and the text shows
    // the source pane.
    Open(dir_.File("picture.bmp"));
    Open(dir_.File("note.txt"));  // shows the source pane; ADD stays enabled
    window_.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window_));
    auto* source = Find<QPlainTextEdit>("RichEdit1");
    source->setFocus();
    QTest::keyClick(source, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), Find<QWidget>("Button1"));
    // SAVE is enabled too, but it takes no focus, so the next stop is the listing.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), Find<QWidget>("RichEdit2"));
}

TEST_F(Window, TheSourcePaneCoversThePictureWhileShown) {
    const QPoint inside(100, 100);
    // The bevel lies above the picture and still is not what is found here, so it has to let the
    // mouse through.
    EXPECT_EQ(Client()->childAt(inside), Find<QWidget>("Image1"));
    dir_.Write("note.txt", "text");
    Open(dir_.File("note.txt"));
    QWidget* hit = Client()->childAt(inside);
    // The widget hit is the viewport inside the pane, not the pane itself, hence the question
    // about its ancestor.
    EXPECT_TRUE(Find<QWidget>("RichEdit1")->isAncestorOf(hit));
    // The first and last pixel of the bevel: 24 + 337 - 1 = 360 and 8 + 193 - 1 = 200. The pane
    // has to hide the frame as well as the picture.
    for (const QPoint corner : {QPoint(24, 8), QPoint(360, 200)})
        EXPECT_TRUE(Find<QWidget>("RichEdit1")->geometry().contains(corner));
}

TEST_F(Window, TabAndAltNeverWriteIntoTheListingWhereNothingElseTakesTheFocus) {
    dir_.Write("picture.bmp", test::MonoBitmapFile(test::PatternPixels(5)));
    Activate();
    auto* listing = Find<QPlainTextEdit>("RichEdit2");
    auto* add = Find<QPushButton>("Button1");
    // The listing starts with the focus, where a key that is not caught would be typed into the
    // text to be saved.
    listing->setFocus();
    AnswerDialog(dir_.File("picture.bmp"));
    Press(Qt::Key_O, Qt::ControlModifier);
    ASSERT_TRUE(add->isEnabled());
    Activate();  // as the desktop gives the window back its focus after the dialog
    Press(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), add);
    Press(Qt::Key_Space);
    // ADD had the focus when it greyed itself, so the focus had to go elsewhere. This is the state
    // the keys below are tried in: Tab has nowhere to go, and the pane must not take it as a
    // character.
    ASSERT_EQ(Text(Find<QLabel>("Label3")->text()), "504");
    // ADD is greyed: the listing is all that takes the focus.
    ASSERT_EQ(QApplication::focusWidget(), listing);

    const QString before = listing->toPlainText();
    const struct {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers held;
    } keys[] = {
        {"Tab", Qt::Key_Tab, Qt::NoModifier},           {"Shift+Tab", Qt::Key_Backtab, Qt::ShiftModifier},
        {"Ctrl+Tab", Qt::Key_Tab, Qt::ControlModifier}, {"Alt+Tab", Qt::Key_Tab, Qt::AltModifier},
        {"Alt+X", Qt::Key_X, Qt::AltModifier},          {"Alt+Shift+X", Qt::Key_X, Qt::AltModifier | Qt::ShiftModifier},
        {"Alt+1", Qt::Key_1, Qt::AltModifier},          {"Alt+Enter", Qt::Key_Return, Qt::AltModifier},
    };
    // The focus is checked after each key as well as the text, because the next key goes to the
    // widget that has it.
    for (const auto& key : keys) {
        SCOPED_TRACE(key.name);
        Press(key.key, key.held);
        EXPECT_EQ(QApplication::focusWidget(), listing);
        EXPECT_EQ(listing->toPlainText(), before);
    }
    Press(Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(boxes_.empty());
    // The picture's listing by the tool has no stray character in it, so equal files show that
    // none of the keys reached what was saved.
    EXPECT_EQ(dir_.Read("temp.hex"), CliWrites({"image", Q(dir_.File("picture.bmp"))}, "temp.hex"));
}

TEST_F(Window, TabMovesOnFromTheSourcePaneAndAltTypesNothingButAltGrDoes) {
    dir_.Write("note.txt", "AB\r\n");
    Open(dir_.File("note.txt"));
    Activate();
    auto* source = Find<QPlainTextEdit>("RichEdit1");
    auto* listing = Find<QPlainTextEdit>("RichEdit2");
    source->setFocus();
    // A text does not enable ADD, so the listing is the next stop after the source pane.
    Press(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), listing);
    Press(Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_EQ(QApplication::focusWidget(), source);

    // `text` is what the key event carries and `typed` what should arrive in the pane; they differ
    // where Alt or Ctrl is held without being AltGr.
    const struct {
        const char* name;
        Qt::Key key;
        QString text;
        Qt::KeyboardModifiers held;
        QString typed;
    } keys[] = {
        {"Ctrl+Tab", Qt::Key_Tab, "\t", Qt::ControlModifier, ""},
        {"Alt+Q", Qt::Key_Q, "q", Qt::AltModifier, ""},
        {"Alt+Shift+Q", Qt::Key_Q, "Q", Qt::AltModifier | Qt::ShiftModifier, ""},
        {"Alt+Space", Qt::Key_Space, " ", Qt::AltModifier, ""},
        // AltGr as Windows reports it, and as X11 does, without Alt.
        {"AltGr+Q as Ctrl+Alt", Qt::Key_At, "@", Qt::ControlModifier | Qt::AltModifier, "@"},
        {"AltGr+E as no modifier", static_cast<Qt::Key>(0x20AC), QString(QChar(0x20AC)), Qt::NoModifier,
         QString(QChar(0x20AC))},
        {"z", Qt::Key_Z, "z", Qt::NoModifier, "z"},
    };
    // The expected text grows with the keys that do type. The caret starts at the top, so after
    // the whole table it is "@", the euro sign and "z" in front of "AB".
    QString want = source->toPlainText();
    for (const auto& key : keys) {
        SCOPED_TRACE(key.name);
        // The text is passed along by hand, since a key code with modifiers does not tell which
        // character AltGr makes on some keyboard.
        QTest::sendKeyEvent(QTest::Click, source, key.key, key.text, key.held);
        // The caret stands behind what was just typed, so the text began that many places earlier:
        // after "@" it is at 1, and the "@" belongs at 0. An empty string inserts nothing.
        want.insert(source->textCursor().position() - key.typed.size(), key.typed);
        EXPECT_EQ(source->toPlainText(), want);
        EXPECT_EQ(QApplication::focusWidget(), source);
    }
    Press(Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(boxes_.empty());
    dir_.Write("typed.txt", "@\u20ACzAB\r\n");
    EXPECT_EQ(dir_.Read("text.hex"), CliWrites({"text", Q(dir_.File("typed.txt"))}, "text.hex"));
}

TEST_F(Window, CtrlOOpensAndCtrlSSavesOnlyWhileSaveIsEnabled) {
    // A bitmap whose set bits are dark brings no warning, which the last line of the test relies
    // on.
    dir_.Write("picture.bmp", DarkSetBitsFile(test::PatternPixels(8)));
    Activate();
    Press(Qt::Key_S, Qt::ControlModifier);  // SAVE greyed
    // The picture is still alone in the folder, so the shortcut did not get round the greyed
    // button.
    EXPECT_EQ(dir_.Listing(), "picture.bmp");

    AnswerDialog(dir_.File("picture.bmp"));
    Press(Qt::Key_O, Qt::ControlModifier);
    // Ends the test early when Ctrl+O did not open the file, as the steps after it would say
    // nothing then.
    ASSERT_EQ(window_.Form().State.FileExt, ".bmp");
    Activate();
    Find<QPushButton>("Button1")->setFocus();
    Press(Qt::Key_Return);
    Press(Qt::Key_S, Qt::ControlModifier);
    const std::string cli = CliWrites({"image", Q(dir_.File("picture.bmp"))}, "temp.hex");
    EXPECT_EQ(dir_.Read("temp.hex"), cli);
    // Greyed again: a second end-of-file record would be a fault.
    ASSERT_FALSE(Find<QToolButton>("Speed2")->isEnabled());
    Press(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(dir_.Read("temp.hex"), cli);
    EXPECT_TRUE(boxes_.empty());
    EXPECT_TRUE(warnings_.empty());
}

TEST_F(Window, HoldingAltUnderlinesTheMnemonicOfOpenAndAltORunsIt) {
    dir_.Write("note.txt", "text");
    Activate();
    QMenuBar* bar = window_.menuBar();
    Find<QPlainTextEdit>("RichEdit2")->setFocus();
    // Three pictures of the menu bar are compared: before Alt, while it is held and after it is
    // let go. The first and the last must be the same, so the mnemonic line goes away again.
    const QImage plain = bar->grab().toImage();
    QTest::keyPress(QApplication::focusWidget(), Qt::Key_Alt, Qt::AltModifier);
    const QImage cued = bar->grab().toImage();
    QTest::keyRelease(QApplication::focusWidget(), Qt::Key_Alt, Qt::AltModifier);
    EXPECT_EQ(bar->grab().toImage(), plain);

    // The cue is a line under the first letter of "Open" and nothing else.
    ASSERT_EQ(cued.size(), plain.size());
    // Grows into the smallest rectangle around all pixels that differ. One pixel changed somewhere
    // else in the bar would make it too high or too wide for the limits below.
    QRect changed;
    for (int y = 0; y < plain.height(); ++y)
        for (int x = 0; x < plain.width(); ++x)
            if (cued.pixel(x, y) != plain.pixel(x, y)) changed |= QRect(x, y, 1, 1);
    const QRect item = bar->actionGeometry(Open1());
    // The width of the letter sets the limits, since the font differs from one machine to another.
    // The line may be two pixels high and from half a letter to one pixel more than a letter wide.
    const int letter = bar->fontMetrics().horizontalAdvance("O");
    ASSERT_FALSE(changed.isEmpty());
    EXPECT_LE(changed.height(), 2);
    EXPECT_GE(changed.width(), letter / 2);
    EXPECT_LE(changed.width(), letter + 1);
    EXPECT_TRUE(item.contains(changed));
    // The line begins more than a letter's width left of the middle of the entry, which places it
    // under the first letter and not under a later one.
    EXPECT_LT(changed.left(), item.center().x() - letter);

    // Set up just before the keys, and after the pictures were taken, so that no dialog is
    // expected while Alt alone is pressed.
    AnswerDialog(dir_.File("note.txt"));
    Press(Qt::Key_O, Qt::AltModifier);
    EXPECT_EQ(window_.Form().State.FileExt, ".txt");
    EXPECT_TRUE(Find<QPlainTextEdit>("RichEdit1")->isVisible());
    EXPECT_EQ(Text(Find<QPlainTextEdit>("RichEdit1")->toPlainText()), "text");
}

TEST_F(Window, F10SelectsOpenWhichTakesEveryKeyUntilEnterRunsItOrEscapeLeaves) {
    dir_.Write("note.txt", "text");
    Activate();
    QMenuBar* bar = window_.menuBar();
    auto* listing = Find<QPlainTextEdit>("RichEdit2");
    listing->setFocus();
    const QImage plain = bar->grab().toImage();

    Press(Qt::Key_F10);
    EXPECT_EQ(QApplication::focusWidget(), bar);
    const QImage selected = bar->grab().toImage();
    // The entry has to look selected. The same picture then serves to show that the keys in
    // between changed nothing in the bar.
    EXPECT_NE(selected, plain);
    // Nothing reaches the window meanwhile: neither typing nor its shortcuts.
    Press(Qt::Key_X);
    Press(Qt::Key_Tab);
    // A letter, Tab and a shortcut stand for the three ways out of the menu bar: typing, moving
    // the focus and running a command.
    Press(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(QApplication::focusWidget(), bar);
    EXPECT_EQ(bar->grab().toImage(), selected);
    Press(Qt::Key_Escape);
    EXPECT_EQ(QApplication::focusWidget(), listing);
    EXPECT_EQ(bar->grab().toImage(), plain);
    EXPECT_TRUE(listing->toPlainText().isEmpty());

    Press(Qt::Key_F10);
    Press(Qt::Key_F10);  // leaves, as Escape does
    EXPECT_EQ(QApplication::focusWidget(), listing);

    for (const Qt::Key run : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space, Qt::Key_O}) {
        SCOPED_TRACE(run);
        // Cleared in each round, for otherwise the ".txt" of the round before would pass for the
        // result of this key.
        window_.Form().State.FileExt.clear();
        Press(Qt::Key_F10);
        // F10 comes first because it shows no dialog; the answer is needed from the next key on.
        AnswerDialog(dir_.File("note.txt"));
        Press(run);
        EXPECT_EQ(window_.Form().State.FileExt, ".txt");
        Activate();
        EXPECT_EQ(bar->grab().toImage(), plain);
        // Running the entry also leaves the menu bar, else the keys typed afterwards would still
        // be swallowed by it.
        EXPECT_NE(QApplication::focusWidget(), bar);
    }
    EXPECT_TRUE(listing->toPlainText().isEmpty());
    // Neither the X nor Ctrl+S left a trace: the listing is empty and no file was saved next to
    // the note.
    EXPECT_EQ(dir_.Listing(), "note.txt");
    EXPECT_TRUE(boxes_.empty());
}

TEST_F(Window, WarnsOfABitmapWhoseListingWillNotShowItsPictureAndListsItAllTheSame) {
    // Builds the full text of the box from the file and the reason. The path occurs twice, in
    // front of the reason and in the command that the box recommends.
    const auto misread = [this](const char* name, const char* why) {
        const std::string file = dir_.File(name);
        return "\"" + file + "\": " + why +
               ". Its listing would not show its picture: make an 84 x 48 one-bit bitmap of it with \"tavrik-cli "
               "prepare " +
               file + " -o NEW.bmp\".";
    };
    const std::string inverted = dir_.File("inverted.bmp");
    // Rows of the 24-bit picture are 84 * 3 = 252 bytes, those of the 128 dots 128 / 8 = 16; both
    // divide by four and need no padding. In the last row both palette entries are white, so
    // neither colour is the dark one and nothing can be called inverted.
    const struct {
        const char* name;
        std::string bytes;
        std::string words;  // none for no box
    } rows[] = {
        {"24-bit.bmp", BitmapFile(84, 48, 24, SomeRows(std::size_t{48} * 252)),
         misread("24-bit.bmp", "24 bits per pixel, the display takes one")},
        {"128x64.bmp", BitmapFile(128, 64, 1, SomeRows(std::size_t{64} * 16)),
         misread("128x64.bmp", "128 x 64 pixels, the display has 84 x 48")},
        {"inverted.bmp", test::MonoBitmapFile(test::PatternPixels(4)),
         "\"" + inverted +
             "\": the display shows it inverted: its palette makes its dark pixels clear bits, and a set bit is a "
             "dark dot; to have it shown as a viewer shows it, make it with \"tavrik-cli prepare " +
             inverted +
             " -o NEW.bmp\" (its dark parts become set bits), or draw it with its dark parts as palette "
             "entry 1."},
        {"dark-set-bits.bmp", DarkSetBitsFile(test::PatternPixels(4)), ""},
        {"one-colour.bmp", test::MonoBitmapFile(test::PatternPixels(4)).replace(54, 8, "\xFF\xFF\xFF\0\xFF\xFF\xFF\0"s),
         ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string file = dir_.File(row.name);
        dir_.Write(row.name, row.bytes);
        // Each row counts its own warnings, so the one of the row before must go first.
        warnings_.clear();
        Open(file);
        EXPECT_TRUE(boxes_.empty());
        ASSERT_EQ(warnings_.size(), row.words.empty() ? 0u : 1u);
        if (!row.words.empty()) {
            EXPECT_EQ(warnings_[0].Text, row.words);
            EXPECT_EQ(warnings_[0].Caption, "Tool");
        }
        // Then on as ever: ADD lists the bytes the window always took.
        auto* add = Find<QPushButton>("Button1");
        // The warning is advice and does not stop the opening: ADD is enabled for the misread
        // pictures as for the others.
        ASSERT_TRUE(add->isEnabled());
        Click(add);
        Click(Find<QToolButton>("Speed2"));
        EXPECT_EQ(dir_.Read("temp.hex"), CliWrites({"image", "--as-is", Q(file)}, "temp.hex"));
        window_.Form().RichEdit2.Clear();  // the next row's listing starts afresh
    }
    EXPECT_TRUE(boxes_.empty());
}

TEST_F(Window, WarnsOfATextThatLooksLikeNoTextAndReadsUtf16AfterItsMark) {
    // The first two rows hold "Hi" as two bytes a character. With the mark FF FE in front it is
    // read as UTF-16; without it the zero bytes are what makes it look like no text.
    const struct {
        const char* name;
        std::string bytes;
        bool warned;
    } rows[] = {
        {"utf16.txt", "\xFF\xFEH\0i\0"s, false},
        {"no-mark.txt", "H\0i\0"s, true},
        {"plain.txt", "Hi", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        dir_.Write(row.name, row.bytes);
        warnings_.clear();
        Open(dir_.File(row.name));
        EXPECT_TRUE(boxes_.empty());
        ASSERT_EQ(warnings_.size(), row.warned ? 1u : 0u);
        if (row.warned) {
            EXPECT_EQ(warnings_[0].Text, "\"" + dir_.File(row.name) + "\": " + std::string(kNoTextWords) + ".");
        } else {
            // Compares the pane of the form, where a mark left in the text or a zero character
            // between the letters would show.
            EXPECT_EQ(window_.Form().RichEdit1.Text(), U"Hi");
        }
    }
}

TEST_F(Window, WarnsOnlyAfterAnOpenThatSucceededWithABitmap) {
    dir_.Write("inverted.bmp", test::MonoBitmapFile(test::PatternPixels(6)));
    dir_.Write("broken.bmp", "XX not a bitmap");
    dir_.Write("inverted.BMP", test::MonoBitmapFile(test::PatternPixels(6)));
    // The broken file reports an error and no warning: the check of the palette belongs to a
    // bitmap that was really loaded.
    Open(dir_.File("broken.bmp"));
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].Text, "Bitmap image is not valid.");
    Open(dir_.File("inverted.BMP"));  // not opened at all
    EXPECT_TRUE(warnings_.empty());

    Open(dir_.File("inverted.bmp"));
    EXPECT_EQ(warnings_.size(), 1u);
    // Rejecting the dialog leaves the inverted bitmap open. A check that looked at the open bitmap
    // after any dialog would warn a second time.
    test::WhenShown<QFileDialog>([](QFileDialog& dialog) { dialog.reject(); });
    Open1()->trigger();  // cancelled: the same bitmap, no second box
    EXPECT_EQ(warnings_.size(), 1u);
    EXPECT_EQ(boxes_.size(), 1u) << boxes_.back().Text;
}

TEST_F(Window, TheWarningIsAnApplicationModalWarningBoxWithOneOk) {
    dir_.Write("inverted.bmp", test::MonoBitmapFile(test::PatternPixels(6)));
    // Puts the real box in place of the recorder, as this test is about how it looks. It has to be
    // answered then, or the test would wait for it.
    window_.ReportWarning = [this](const ErrorBox& box) { ShowWarningBox(box, &window_); };
    test::SeenBox seen;
    test::WhenShown<QFileDialog>([&](QFileDialog& dialog) {
        // Set up inside the answer to the file dialog and before the file is chosen, because the
        // warning comes up while trigger() has not yet returned and no line of the test could run
        // in between.
        test::WhenShown<QMessageBox>([&](QMessageBox& box) {
            seen = test::Seen(box);
            box.accept();
        });
        test::Choose(dialog, dir_.File("inverted.bmp"));
    });
    Open1()->trigger();
    EXPECT_EQ(seen.Icon, QMessageBox::Warning);
    EXPECT_EQ(Text(seen.Caption), "Tool");
    EXPECT_TRUE(seen.Text.startsWith(Q("\"" + dir_.File("inverted.bmp") + "\": the display shows it inverted: ")));
    EXPECT_EQ(seen.Format, Qt::PlainText);
    EXPECT_EQ(seen.Modality, Qt::ApplicationModal);
    EXPECT_EQ(seen.Buttons, QList<QMessageBox::StandardButton>{QMessageBox::Ok});
    // The file was opened although a box stood in the way for a moment.
    EXPECT_EQ(window_.Form().State.FileExt, ".bmp");
}

TEST_F(Window, OpenFileOpensAsTheDialogsAnswerWould) {
    dir_.Write("note.txt", "AB");
    dir_.Write("inverted.bmp", test::MonoBitmapFile(test::PatternPixels(2)));
    // Goes in by path with no dialog, so no answer is set up here.
    window_.OpenFile(dir_.File("note.txt"));
    EXPECT_TRUE(Find<QPlainTextEdit>("RichEdit1")->isVisible());
    EXPECT_EQ(Text(Find<QPlainTextEdit>("RichEdit1")->toPlainText()), "AB");
    window_.OpenFile(dir_.File("inverted.bmp"));
    EXPECT_EQ(warnings_.size(), 1u);
    EXPECT_TRUE(Find<QPushButton>("Button1")->isEnabled());
    window_.OpenFile(dir_.File("missing.bmp"));
    ASSERT_EQ(boxes_.size(), 1u);
    // Only the beginning is compared, since the reason behind it is worded by the system.
    EXPECT_TRUE(boxes_[0].Text.starts_with("Cannot open file \"" + dir_.File("missing.bmp") + "\". "))
        << boxes_[0].Text;
    EXPECT_EQ(warnings_.size(), 1u);
    // The dialog, next time, offers the file given last, as after a choice.
    EXPECT_EQ(window_.Form().OpenDialog1.FileName, dir_.File("missing.bmp"));
}

TEST_F(Window, ADroppedBitmapOrTextOpensOnTheWindowAndOnEitherPane) {
    dir_.Write("picture.bmp", DarkSetBitsFile(test::PatternPixels(9)));
    dir_.Write("note.txt", "dropped");
    auto* source = Find<QPlainTextEdit>("RichEdit1");
    auto* listing = Find<QPlainTextEdit>("RichEdit2");
    // Drops on a pane are sent to its viewport, the inner widget that Qt delivers mouse and drag
    // events to. Bitmap and text take turns, so the source pane is on show when the third row
    // drops on it.
    const struct {
        const char* name;
        QWidget* target;
        std::string file, ext;
    } drops[] = {
        {"bitmap on the listing", listing->viewport(), "picture.bmp", ".bmp"},
        {"text on the window", &window_, "note.txt", ".txt"},
        {"bitmap on the source pane", source->viewport(), "picture.bmp", ".bmp"},
        {"text on the listing", listing->viewport(), "note.txt", ".txt"},
    };
    for (const auto& drop : drops) {
        SCOPED_TRACE(drop.name);
        // The extension set again is the sign that this drop was opened, so it must not be left
        // from the one before.
        window_.Form().State.FileExt.clear();
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(Q(dir_.File(drop.file)))});
        data.setText(Q(dir_.File(drop.file)));  // as file managers add, which a pane would insert
        const QPoint at = drop.target->rect().center();
        // Both copy and move are on offer, as when a file is dragged without a modifier key. The
        // window has to settle for copy, for after a move the source may delete its file.
        QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(drop.target, &enter);
        EXPECT_TRUE(enter.isAccepted());
        EXPECT_EQ(enter.dropAction(), Qt::CopyAction);
        QDropEvent dropped(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(drop.target, &dropped);
        EXPECT_TRUE(dropped.isAccepted());
        EXPECT_EQ(dropped.dropAction(), Qt::CopyAction);  // never moved away
        // The file may be opened after the drop event has returned, so the test waits up to five
        // seconds for the sign of it.
        EXPECT_TRUE(QTest::qWaitFor([&] { return window_.Form().State.FileExt == drop.ext; }, 5000));
        EXPECT_EQ(window_.Form().OpenDialog1.FileName, dir_.File(drop.file));
        EXPECT_TRUE(listing->toPlainText().isEmpty());
    }
    // The last drop was the note, and its text is what SAVE converts below.
    EXPECT_EQ(Text(source->toPlainText()), "dropped");
    Click(Find<QToolButton>("Speed2"));
    EXPECT_EQ(dir_.Read("text.hex"), CliWrites({"text", Q(dir_.File("note.txt"))}, "text.hex"));
    EXPECT_TRUE(boxes_.empty());
    EXPECT_TRUE(warnings_.empty());
}

TEST_F(Window, ADropOfAnythingElseIsRefusedAndChangesNothing) {
    dir_.Write("note.txt", "AB");
    dir_.Write("listing.hex", ":00000001FF\r\n");
    dir_.Write("NOTE.TXT", "AB");
    // Folders with the extension of a bitmap and of a picture: the name alone would let them
    // through, so the window has to look at what the path leads to.
    std::filesystem::create_directory(dir_.File("folder.bmp"));
    std::filesystem::create_directory(dir_.File("folder.png"));
    const QUrl note = QUrl::fromLocalFile(Q(dir_.File("note.txt")));
    const struct {
        const char* name;
        QList<QUrl> urls;
        QString text;
        Qt::DropActions offered;
    } drops[] = {
        {"another extension", {QUrl::fromLocalFile(Q(dir_.File("listing.hex")))}, "", Qt::CopyAction},
        {"an extension in capitals", {QUrl::fromLocalFile(Q(dir_.File("NOTE.TXT")))}, "", Qt::CopyAction},
        {"a folder named as a picture", {QUrl::fromLocalFile(Q(dir_.File("folder.png")))}, "", Qt::CopyAction},
        {"a folder", {QUrl::fromLocalFile(Q(dir_.File("folder.bmp")))}, "", Qt::CopyAction},
        {"a missing file", {QUrl::fromLocalFile(Q(dir_.File("missing.txt")))}, "", Qt::CopyAction},
        {"several files", {note, note}, "", Qt::CopyAction},
        {"a non-local URL", {QUrl("https://example.org/note.txt")}, "", Qt::CopyAction},
        {"text alone", {}, "note.txt", Qt::CopyAction},
        {"a move alone", {note}, "", Qt::MoveAction},
    };
    auto* listing = Find<QPlainTextEdit>("RichEdit2");
    for (QWidget* target : {static_cast<QWidget*>(&window_), listing->viewport()}) {
        for (const auto& drop : drops) {
            SCOPED_TRACE(std::string(drop.name) + (target == &window_ ? " on the window" : " on the listing"));
            if (target != &window_ && drop.urls.isEmpty()) continue;  // text is the pane's to take
            QMimeData data;
            // Set only when the row has something to give, because empty data would still announce
            // its format to the receiver.
            if (!drop.urls.isEmpty()) data.setUrls(drop.urls);
            if (!drop.text.isEmpty()) data.setText(drop.text);
            const QPoint at = target->rect().center();
            QDragEnterEvent enter(at, drop.offered, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(target, &enter);
            EXPECT_FALSE(enter.isAccepted());
            // The move is tried as well, since a widget can refuse the entry and still accept on
            // the way to the drop.
            QDragMoveEvent move(at, drop.offered, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(target, &move);
            EXPECT_FALSE(move.isAccepted());
            // Qt would not deliver a drop after a refused entry. It is sent all the same, so that
            // the drop handler is seen to refuse by itself.
            QDropEvent dropped(at, drop.offered, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(target, &dropped);
            EXPECT_FALSE(dropped.isAccepted());
            // Gives an opening that was put off until after the drop the chance to run; without it
            // the checks below could pass too early.
            QCoreApplication::processEvents();
            EXPECT_EQ(window_.Form().State.FileExt, "");
            EXPECT_TRUE(window_.Form().OpenDialog1.FileName.empty());
            EXPECT_TRUE(listing->toPlainText().isEmpty());
        }
    }
    EXPECT_TRUE(boxes_.empty());
}

// 120 x 80 of a dark disc on a light ground, something to prepare.
WorkingPicture DiscPicture() {
    WorkingPicture working;
    // One byte of brightness for each pixel. The size is not the display's 84 x 48, so the
    // preparation has some fitting to do.
    working.Picture = {120, 80, std::vector<std::uint8_t>(std::size_t{120} * 80)};
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 120; ++x) {
            // Centre (50, 40) and radius 30, as 30 * 30 = 900. The disc lies left of the middle,
            // so a mirrored picture would differ.
            const bool disc = (x - 50) * (x - 50) + (y - 40) * (y - 40) < 900;
            // Row by row, 120 to a row. The disc is 30 and the ground climbs from 120 at the left
            // edge to 239 at the right, which fits into the byte.
            working.Picture.Pixels[static_cast<std::size_t>(y) * 120 + static_cast<std::size_t>(x)] =
                static_cast<std::uint8_t>(disc ? 30 : 120 + x);
        }
    return working;
}

// The window with a stand-in for tavrik-prepare, which records what it was asked.
class Preparing : public Window {
protected:
    Preparing() {
        // Takes the place of the reader before a test opens a picture, so the files need not be
        // real pictures or even exist. Each request is noted as path and frame, with " black"
        // behind it for that background, and a name ending in "damaged.png" fails as an unreadable
        // file would.
        window_.ReadPicture = [this](const std::string& picture, int frame, BackgroundTone background) {
            read_.push_back(picture + " " + std::to_string(frame) +
                            (background == BackgroundTone::Black ? " black" : ""));
            if (picture.ends_with("damaged.png"))
                throw Exception("Cannot read the picture \"" + picture + "\": libpng read error.");
            return DiscPicture();
        };
    }

    // Answers the preparation window when it shows; nothing is done when none does.
    void WhenPrepareShown(const std::function<void(PrepareWindow&)>& answer) {
        // The answer is copied into the callback, which runs later, when the function given may be
        // gone. The window is awaited as a QDialog and then checked to be the preparation window.
        test::WhenShown<QDialog>([this, answer](QDialog& dialog) {
            auto* prepare = dynamic_cast<PrepareWindow*>(&dialog);
            ASSERT_NE(prepare, nullptr);
            // Failures inside the preparation window land in the same list as those of the main
            // window, so an empty boxes_ speaks for both.
            prepare->ReportError = [this](const ErrorBox& box) { boxes_.push_back(box); };
            // Noted before the answer runs, as that may close the window. The number of titles
            // tells how often the window came up.
            titles_.push_back(Text(prepare->windowTitle()));
            answer(*prepare);
        });
    }

    // What the form shows, to tell whether anything changed.
    struct Shown {
        std::u32string source, listing;
        std::string file, ext;
        std::vector<std::uint32_t> image;
        bool add = false, save = false;
        // The defaulted comparison takes in every member, so a field added to the struct is
        // compared without a change here.
        bool operator==(const Shown&) const = default;
    };
    // Copies the values out of the form, so the snapshot stays as it is when the form changes
    // later.
    Shown Now() {
        TTavrik& form = window_.Form();
        return {form.RichEdit1.Text(),
                form.RichEdit2.Text(),
                form.OpenDialog1.FileName,
                form.State.FileExt,
                form.Image1.Picture.Graphic().Pixels,
                form.Button1.Enabled,
                form.Speed2.Enabled};
    }

    std::vector<std::string> read_;
    std::vector<std::string> titles_;
};

TEST_F(Preparing, APictureOpensThePreparationWindowWhoseUseOpensItsBitmapAsOpenWould) {
    PrepareChoices chosen;
    WhenPrepareShown([&](PrepareWindow& prepare) {
        // Works the controls by their keys: Page Down brings the threshold to 40 and End picks the
        // ordered dither, as the options checked below confirm.
        QTest::keyClick(prepare.findChild<QWidget*>("Threshold"), Qt::Key_PageDown);
        QTest::keyClick(prepare.findChild<QWidget*>("Dither"), Qt::Key_End);
        // Read before Return, which accepts the window and ends it.
        chosen = prepare.Choices();
        QTest::keyClick(&prepare, Qt::Key_Return);
    });
    window_.OpenFile(dir_.File("photo.png"));
    EXPECT_EQ(titles_, std::vector<std::string>{"Prepare photo.png"});
    EXPECT_EQ(read_, std::vector<std::string>{dir_.File("photo.png") + " 1"});
    ASSERT_EQ(PrepareOptions(chosen), (std::vector<std::string>{"--threshold", "40", "--dither", "ordered"}));
    EXPECT_EQ(dir_.Listing(), "") << "nothing is written";

    // As Open of the bitmap prepare makes of it, written to a file.
    dir_.Write("prepared.bmp", PreparedBitmapFile(PreparedDots(DiscPicture(), chosen)));
    TTavrik opened;
    opened.OpenDialog1.Chooser = [&](const TOpenDialog&) { return dir_.File("prepared.bmp"); };
    opened.open1Click();
    const TTavrik& form = window_.Form();
    EXPECT_EQ(form.RichEdit1.Text(), opened.RichEdit1.Text());
    EXPECT_EQ(form.Image1.Picture.Graphic().Pixels, opened.Image1.Picture.Graphic().Pixels);
    EXPECT_EQ(Find<PictureView>("Image1")->Image().size(), QSize(84, 48));
    // The name the dialog will offer is the picture's with the extension of a bitmap, though no
    // such file has been written.
    EXPECT_EQ(form.OpenDialog1.FileName, dir_.File("photo.bmp"));
    EXPECT_TRUE(Find<QPushButton>("Button1")->isEnabled());
    EXPECT_TRUE(Find<QToolButton>("Speed2")->isEnabled());
    EXPECT_TRUE(boxes_.empty());
    EXPECT_TRUE(warnings_.empty()) << "a bitmap from prepare shows as the display will";

    // ADD has the focus, for Enter to add what was prepared.
    EXPECT_EQ(window_.focusWidget(), Find<QPushButton>("Button1"));
    Activate();
    // Sent to whatever has the focus, so this runs ADD only if the window has put the focus there.
    Press(Qt::Key_Return);
    EXPECT_FALSE(Find<QPushButton>("Button1")->isEnabled());
    Click(Find<QToolButton>("Speed2"));
    EXPECT_EQ(dir_.Read("temp.hex"), CliWrites({"image", Q(dir_.File("prepared.bmp"))}, "temp.hex"));
}

TEST_F(Preparing, EscapeOrAReaderThatFailsLeavesTheWindowAsItWas) {
    dir_.Write("picture.bmp", DarkSetBitsFile(test::PatternPixels(3)));
    window_.OpenFile(dir_.File("picture.bmp"));
    // Taken with a bitmap open and ADD enabled, so a cancelled preparation that cleared or
    // replaced something would show.
    const Shown before = Now();
    ASSERT_TRUE(before.add);

    WhenPrepareShown([](PrepareWindow& prepare) {
        // A choice is changed before Escape, to see that it is thrown away with the window.
        QTest::keyClick(prepare.findChild<QWidget*>("Invert"), Qt::Key_Space);
        QTest::keyClick(&prepare, Qt::Key_Escape);
    });
    window_.OpenFile(dir_.File("photo.jpg"));
    EXPECT_EQ(titles_, std::vector<std::string>{"Prepare photo.jpg"});
    EXPECT_EQ(Now(), before);

    // No preparation window comes, which would hang the test here.
    window_.OpenFile(dir_.File("damaged.png"));
    // Still the one title of photo.jpg: the reader failed before a preparation window was made.
    EXPECT_EQ(titles_.size(), 1u);
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].Caption, "Tool");
    EXPECT_EQ(boxes_[0].Text, "Cannot read the picture \"" + dir_.File("damaged.png") + "\": libpng read error.");
    EXPECT_EQ(Now(), before);
    EXPECT_EQ(dir_.Listing(), "picture.bmp");
}

TEST_F(Preparing, APictureDroppedOnTheWindowOrAPaneOpensThePreparationWindow) {
    // The bytes are no pictures, which does not matter, as the reader put in by the fixture does
    // not look at them. The files have to exist for the drop to be accepted.
    dir_.Write("photo.webp", "a picture");
    dir_.Write("SCAN.BMP", "a picture too");
    auto* listing = Find<QPlainTextEdit>("RichEdit2");
    const struct {
        QWidget* target;
        // A bitmap's extension in capitals goes to the preparation, whereas ".bmp" in small
        // letters is opened directly, as the drop test further up shows.
        const char* file;
    } drops[] = {{&window_, "photo.webp"}, {listing->viewport(), "SCAN.BMP"}};
    for (const auto& drop : drops) {
        SCOPED_TRACE(drop.file);
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(Q(dir_.File(drop.file)))});
        const QPoint at = drop.target->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(drop.target, &enter);
        EXPECT_TRUE(enter.isAccepted());
        // Must be set up before the drop is sent, since the window may come up from then on.
        WhenPrepareShown([](PrepareWindow& prepare) { prepare.reject(); });
        QDropEvent dropped(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(drop.target, &dropped);
        EXPECT_EQ(dropped.dropAction(), Qt::CopyAction);
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                // Done when this file was the last one read and the window for it has come up,
                // which the equal numbers of titles and reads tell.
                return titles_.size() == read_.size() && !read_.empty() && read_.back() == dir_.File(drop.file) + " 1";
            },
            5000));
    }
    EXPECT_EQ(titles_, (std::vector<std::string>{"Prepare photo.webp", "Prepare SCAN.BMP"}));
    EXPECT_EQ(window_.Form().State.FileExt, "");
}

TEST_F(Preparing, OpensSecondFilterOffersThePicturesAndOneChosenThereIsPrepared) {
    dir_.Write("photo.png", "a picture");
    QStringList filters;
    test::WhenShown<QFileDialog>([&](QFileDialog& dialog) {
        filters = dialog.nameFilters();
        dialog.selectNameFilter(filters.value(1));
        // The preparation window comes after the file dialog is answered and before trigger()
        // returns, so its answer is set up in here.
        WhenPrepareShown([](PrepareWindow& prepare) { prepare.reject(); });
        test::Choose(dialog, dir_.File("photo.png"));
    });
    Open1()->trigger();
    // The form's own filter first, as it words it.
    TTavrik fresh;
    fresh.open1.Enabled = true;
    std::string formFilter;
    // This Chooser notes the filter and gives back no path, which counts as a cancelled dialog, so
    // the form opens nothing.
    fresh.OpenDialog1.Chooser = [&](const TOpenDialog& dialog) {
        formFilter = dialog.Filter;
        return std::optional<std::string>();
    };
    fresh.open1Click();
    // Takes the form's words from the form itself, so a change to them there does not have to be
    // repeated here.
    EXPECT_EQ(filters, NameFilters(formFilter + "|" + PictureFilter()));
    ASSERT_EQ(filters.size(), 2);
    EXPECT_TRUE(filters[1].startsWith("Pictures to prepare (")) << Text(filters[1]);
    for (const char* pattern : {"*.png", "*.jpg", "*.gif", "*.webp"}) EXPECT_TRUE(filters[1].contains(pattern));
    EXPECT_EQ(titles_, std::vector<std::string>{"Prepare photo.png"});
    EXPECT_EQ(read_, std::vector<std::string>{dir_.File("photo.png") + " 1"});
    EXPECT_EQ(window_.Form().State.FileExt, "") << "the form was answered nothing";
    EXPECT_TRUE(boxes_.empty());
}

TEST_F(Preparing, WhileAPictureIsReadTheCursorIsBusyTheTitleSaysSoAndOpenOrADropSaysItIsBeingRead) {
    dir_.Write("photo.png", "a picture");
    dir_.Write("other.bmp", test::MonoBitmapFile(test::PatternPixels(3)));
    std::vector<ErrorBox> busy;
    window_.ReportBusy = [&](const ErrorBox& box) { busy.push_back(box); };
    Activate();
    std::optional<Qt::CursorShape> cursor;
    QString title;
    // Plays the user while the picture is still being read: whatever it does falls between the
    // start and the end of the reading. It tries three ways to open a file, by shortcut, by drop
    // and by path.
    window_.ReadPicture = [&](const std::string& picture, int, BackgroundTone) {
        read_.push_back(picture);
        // Stays empty when no busy cursor is set, and the comparison below then fails instead of
        // reading a null pointer.
        if (const QCursor* shown = QApplication::overrideCursor()) cursor = shown->shape();
        title = window_.windowTitle();
        // What the user does while it is read, the event loop running.
        QTest::keyClick(&window_, Qt::Key_O, Qt::ControlModifier);
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(Q(dir_.File("other.bmp")))});
        const QPoint at = window_.rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&window_, &enter);
        EXPECT_TRUE(enter.isAccepted()) << "taken, to say why it is not opened";
        QDropEvent dropped(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&window_, &dropped);
        window_.OpenFile(dir_.File("other.bmp"));
        return DiscPicture();
    };
    // For the picture that is being read, whose preparation goes on as usual once the reader has
    // returned.
    WhenPrepareShown([](PrepareWindow& prepare) { prepare.reject(); });
    window_.OpenFile(dir_.File("photo.png"));
    EXPECT_EQ(cursor, Qt::BusyCursor);
    EXPECT_EQ(Text(title), "Tavrik - reading photo.png\u2026");
    const std::string words = "\"" + dir_.File("photo.png") + "\" is being read: Open and drops wait until it is in.";
    ASSERT_EQ(busy.size(), 3u) << "Ctrl+O, the drop and the file given";
    for (const ErrorBox& box : busy) {
        EXPECT_EQ(box.Caption, "Tool");
        EXPECT_EQ(box.Text, words);
    }
    // Cursor and title have to be back to normal after the reading, not just changed during it.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(Text(window_.windowTitle()), "Tavrik");
    EXPECT_EQ(window_.Form().State.FileExt, "") << "nothing opened while it was read";
    // The attempts in between started no second reading.
    EXPECT_EQ(read_.size(), 1u);
}

TEST_F(Window, TheBoxSayingAPictureIsBeingReadWaitsForNoAnswer) {
    // Nothing is set up to answer these boxes, so the test gets past this line only if the call
    // returns with the box still open.
    ShowBusyBox({"Tool", "\"a.png\" is being read"}, &window_);
    ShowBusyBox({"Tool", "\"b.png\" is being read"}, &window_);
    QApplication::processEvents();
    QList<QMessageBox*> shown;
    // The first box may still exist as a child of the window after it was closed, so only the
    // visible ones are counted.
    for (QMessageBox* box : window_.findChildren<QMessageBox*>())
        if (box->isVisible()) shown << box;
    ASSERT_EQ(shown.size(), 1) << "one at a time";
    const test::SeenBox seen = test::Seen(*shown.front());
    EXPECT_EQ(seen.Icon, QMessageBox::Information);
    EXPECT_EQ(Text(seen.Text), "\"b.png\" is being read");
    EXPECT_EQ(seen.Modality, Qt::NonModal);
    EXPECT_EQ(seen.Format, Qt::PlainText);
    shown.front()->close();
}

TEST_F(Window, ATextWhoseCharactersTheDisplayLacksIsWarnedOfInOneBoxAndSavedAsBefore) {
    // Places are line and column, counted in characters from 1: the degree sign is at 1:6 although
    // it starts at the seventh byte. Five characters are named and the others counted, so seven
    // end in "and 2 more". The literals are split after some escapes because a following C or e
    // would be read as another hexadecimal digit.
    const struct {
        const char* name;
        std::string text;
        std::string words;  // after the file's name; empty: no box
    } rows[] = {
        {"plain.txt", "Hello, world\r\nand a second line\r\n", ""},
        {"accents.txt",
         "Caf\xc3\xa9 \xc2\xb0"
         "C 5\xe2\x82\xac\r\nStra\xc3\x9f"
         "e\r\n",
         ": 4 characters are in no row of the display's table; each shows as the code before it: \"\xc3\xa9\" "
         "(U+00E9) at 1:4, \"\xc2\xb0\" (U+00B0) at 1:6, \"\xe2\x82\xac\" (U+20AC) at 1:10, \"\xc3\x9f\" (U+00DF) "
         "at 2:5. SAVE writes them so; tavrik-cli text --transliterate writes letters without their marks."},
        {"many.txt", "\xc3\xa4\xc3\xb6\xc3\xbc \xc3\xa9\xc3\xa8 \xc3\xa0\xc3\xa7",
         ": 7 characters are in no row of the display's table; each shows as the code before it: \"\xc3\xa4\" "
         "(U+00E4) at 1:1, \"\xc3\xb6\" (U+00F6) at 1:2, \"\xc3\xbc\" (U+00FC) at 1:3, \"\xc3\xa9\" (U+00E9) at 1:5, "
         "\"\xc3\xa8\" (U+00E8) at 1:6 and 2 more. SAVE writes them so; tavrik-cli text --transliterate writes "
         "letters without their marks."},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        warnings_.clear();
        dir_.Write(row.name, row.text);
        Open(dir_.File(row.name));
        EXPECT_TRUE(boxes_.empty());
        if (row.words.empty()) {
            EXPECT_TRUE(warnings_.empty());
        } else {
            ASSERT_EQ(warnings_.size(), 1u);
            EXPECT_EQ(warnings_[0].Caption, "Tool");
            EXPECT_EQ(warnings_[0].Text, "\"" + dir_.File(row.name) + "\"" + row.words);
        }
    }
    // SAVE writes what tavrik-cli text writes, warned or not; the first text
    // opened, so that the form starts where tavrik-cli does.
    const std::string& first = rows[1].name;
    // A second window has a form that has opened nothing yet, while the one of the fixture has
    // been through all the rows.
    TavrikWindow fresh(app_, /*nativeDialog=*/false);
    fresh.ReportWarning = [](const ErrorBox&) {};
    fresh.OpenFile(dir_.File(first));
    fresh.findChild<QToolButton*>("Speed2")->click();
    // Compares inside EXPECT_TRUE, so that a failure does not print two whole listings.
    EXPECT_TRUE(dir_.Read("text.hex") == CliWrites({"text", Q(dir_.File(first))}, "text.hex"));
}

TEST_F(Window, ThePictureShowsUnderADarkStyleSheet) {
    dir_.Write("picture.bmp", test::MonoBitmapFile(test::PatternPixels(5)));
    Open(dir_.File("picture.bmp"));
    QWidget* image = Find<QWidget>("Image1");
    // Inside the bevel's one-pixel frame, what the picture shows.
    const QRect inside = image->geometry().adjusted(1, 1, -1, -1);
    const QImage plain = Client()->grab(inside).toImage();
    qApp->setStyleSheet("QWidget{background-color:#232629}");
    QApplication::processEvents();
    const QImage dark = Client()->grab(inside).toImage();
    // The sheet belongs to the application and would colour the windows of later tests, so it is
    // taken off before the checks.
    qApp->setStyleSheet("");
    // Both are brought to one format, as images of different formats may hold the same colours and
    // still compare as unequal.
    EXPECT_EQ(dark.convertToFormat(QImage::Format_RGB32), plain.convertToFormat(QImage::Format_RGB32));
    // The picture's middle must not have the colour of the sheet by itself, or a covered picture
    // could pass for an equal one.
    EXPECT_NE(plain.pixelColor(plain.rect().center()), QColor(0x23, 0x26, 0x29));
}

TEST_F(Window, EveryControlHasAnAccessibleNameAndRoleAndTheSizeItsLabel) {
    const struct {
        const char* name;
        QAccessible::Role role;
        const char* spoken;
    } rows[] = {
        {"RichEdit1", QAccessible::EditableText, "Source"},
        {"RichEdit2", QAccessible::EditableText, "Listing"},
        {"Image1", QAccessible::Client, "Picture"},
        {"Button1", QAccessible::Button, "ADD"},
        {"Speed2", QAccessible::Button, "SAVE"},
        {"Label2", QAccessible::StaticText, "Velkost v bytoch:"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Asks Qt for what a screen reader would get, so names that a widget derives from its own
        // text count as well.
        QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(Find<QWidget>(row.name));
        ASSERT_NE(spoken, nullptr);
        EXPECT_EQ(spoken->role(), row.role);
        EXPECT_EQ(Text(spoken->text(QAccessible::Name)), row.spoken);
    }
    QAccessibleInterface* size = QAccessible::queryAccessibleInterface(Find<QWidget>("Label3"));
    bool labelled = false;
    // Looks through the widgets that act as a label for the size. Without this link a screen
    // reader would read out a bare number.
    for (const auto& [other, relation] : size->relations(QAccessible::Label))
        labelled = labelled || other->object() == Find<QWidget>("Label2");
    EXPECT_TRUE(labelled) << "the size is read with its label";
}

TEST_F(Window, TheTitleSaysWhereTheSavedListingWentUntilTheNextOpenOrAdd) {
    dir_.Write("picture.bmp", DarkSetBitsFile(test::PatternPixels(1)));
    dir_.Write("note.txt", "AB");
    const std::string here = std::filesystem::current_path().string();
    // Reads the title anew at each call, so one name serves for all the steps below.
    const auto title = [&] { return Text(window_.windowTitle()); };
    auto* add = Find<QPushButton>("Button1");
    auto* save = Find<QToolButton>("Speed2");

    Open(dir_.File("picture.bmp"));
    Click(add);
    EXPECT_EQ(title(), "Tavrik");
    Click(save);
    EXPECT_EQ(title(), "Tavrik - temp.hex saved in " + here);
    test::WhenShown<QFileDialog>([](QFileDialog& dialog) { dialog.reject(); });
    Open1()->trigger();
    EXPECT_EQ(title(), "Tavrik - temp.hex saved in " + here);  // nothing opened, nothing changed
    Open(dir_.File("picture.bmp"));
    EXPECT_EQ(title(), "Tavrik");
    Click(add);
    Click(save);
    Click(add);  // greyed: not run
    EXPECT_EQ(title(), "Tavrik - temp.hex saved in " + here);
    // Open, SAVE, Open, ADD: the second Open takes the message away, and ADD must not bring it
    // back.
    Open(dir_.File("picture.bmp"));
    Click(save);
    Open(dir_.File("picture.bmp"));
    Click(add);
    EXPECT_EQ(title(), "Tavrik");

    Open(dir_.File("note.txt"));
    Click(save);
    EXPECT_EQ(title(), "Tavrik - text.hex saved in " + here);

    // A SAVE that fails leaves the title as it was, and only the box speaks.
    std::filesystem::create_directory(dir_.File("temp.hex.d"));
    window_.Form().ImageListingName = "temp.hex.d";
    Open(dir_.File("picture.bmp"));
    Click(save);
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_TRUE(boxes_[0].Text.starts_with("Cannot create file")) << boxes_[0].Text;
    // The Open before this SAVE had already cleared the title, so a message here could come only
    // from the SAVE that failed.
    EXPECT_EQ(title(), "Tavrik");

    // A folder's name cannot break the title or pass for another name.
    window_.Form().ImageListingName = "temp.hex";
    // A line break, a backslash and an escape character. In the title they become \n, two
    // backslashes and \x1B; doubling the backslash keeps a folder really named with a backslash
    // and an n apart from one with a line break.
    std::filesystem::create_directory(dir_.File("new\nline\\\x1B"));
    // Lasts to the end of the test and then returns to the fixture's folder, before the fixture
    // itself leaves that.
    const test::ScopedChdir there(dir_.File("new\nline\\\x1B"));
    Open(dir_.File("note.txt"));
    Click(save);
    EXPECT_EQ(title(), "Tavrik - text.hex saved in " + here + "/new\\nline\\\\\\x1B");
    // Still the one box of the failed SAVE above.
    EXPECT_EQ(boxes_.size(), 1u);
}

TEST(FitOnScreen, KeepsTheDesignedPlaceWhenItFitsElseMovesJustEnough) {
    // At this place the window reaches to 239 + 404 = 643 and 99 + 450 = 549, which is why a
    // screen of 643 x 549 just fits.
    const QPoint designed(239, 99);
    const QSize outer(404, 450);
    // On 640 x 512 the window moves left to 640 - 404 = 236 and up to 512 - 450 = 62. A panel
    // pushes it only along the side it takes up. Where the screen is too small, the top left
    // corner wins, so that the title and the menu can be reached.
    const struct {
        const char* name;
        QRect available;
        QPoint place;
    } rows[] = {
        {"1024 x 768", {0, 0, 1024, 768}, {239, 99}},
        {"just fits", {0, 0, 643, 549}, {239, 99}},
        {"1280 x 1024 at twice the scale", {0, 0, 640, 512}, {236, 62}},
        {"a panel above", {0, 120, 1024, 648}, {239, 120}},
        {"a panel on the left", {260, 0, 764, 768}, {260, 99}},
        {"a second screen on the left", {-800, 0, 800 + 1024, 768}, {239, 99}},
        {"too small for it", {0, 30, 400, 300}, {0, 30}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(FitOnScreen(designed, outer, row.available), row.place);
    }
}

TEST_F(Window, LiesAtItsDesignedPlaceWhereItFits) {
    const QRect available = window_.screen()->availableGeometry();
    const QRect frame = window_.frameGeometry();
    // A condition for the test rather than its result: on a smaller screen the window would
    // rightly lie elsewhere. The frame is measured with the borders, as the designed place is that
    // of the outer corner.
    ASSERT_TRUE(available.contains(QRect(QPoint(239, 99), frame.size())));
    EXPECT_EQ(frame.topLeft(), QPoint(239, 99));
}

}  // namespace
}  // namespace tavrik
