#include "gui/tavrik_window.h"

#include <gtest/gtest.h>
#include <QAction>
#include <QFileDialog>
#include <QFontInfo>
#include <QIcon>
#include <QLabel>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QToolButton>
#include <filesystem>

#include "gui/picture_view.h"
#include "support/bitmaps.h"
#include "support/modal.h"
#include "support/temp_dir.h"

namespace tavrik {
namespace {

std::string Text(const QString& s) { return s.toStdString(); }

// The real window, shown on the offscreen screen, in a folder of its own. The
// file dialog is Qt's own, answered through its public interface; an error box
// is recorded instead of shown.
class Window : public ::testing::Test {
protected:
    Window() : here_(dir_.Path()) {
        window_.ReportError = [this](const ErrorBox& box) { boxes_.push_back(box); };
        window_.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window_));
    }

    template <typename T>
    T* Find(const char* name) {
        T* widget = window_.findChild<T*>(name);
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    QWidget* Client() { return window_.centralWidget(); }
    QAction* Open1() {
        const QList<QAction*> actions = window_.menuBar()->actions();
        return actions.size() == 1 ? actions.front() : nullptr;
    }

    // Chooses "Open" and picks `path` in the file dialog.
    void Open(const std::string& path) {
        test::WhenShown<QFileDialog>([path](QFileDialog& dialog) { test::Choose(dialog, path); });
        Open1()->trigger();
    }
    void Click(QAbstractButton* button) { QTest::mouseClick(button, Qt::LeftButton); }

    test::TempDir dir_;
    test::ScopedChdir here_;
    TApplication app_{"/opt/tools/TOOL.EXE"};
    TavrikWindow window_{app_, /*nativeDialog=*/false};
    std::vector<ErrorBox> boxes_;
};

TEST_F(Window, StartsWithEmptyPanesGreyedButtonsAndOpenAloneInTheMenu) {
    EXPECT_EQ(Text(window_.windowTitle()), "Tavrik");
    EXPECT_EQ(window_.windowIcon().availableSizes(), QList<QSize>{QSize(64, 64)});
    ASSERT_NE(Open1(), nullptr);
    EXPECT_EQ(Text(Open1()->text()), "Open");
    EXPECT_EQ(Open1()->menu(), nullptr);
    EXPECT_TRUE(Open1()->shortcut().isEmpty());

    auto* add = Find<QPushButton>("Button1");
    auto* save = Find<QToolButton>("Speed2");
    EXPECT_EQ(Text(add->text()), "ADD");
    EXPECT_FALSE(add->isEnabled());
    EXPECT_EQ(Text(save->text()), "SAVE");
    EXPECT_FALSE(save->isEnabled());
    EXPECT_TRUE(save->autoRaise());
    EXPECT_EQ(save->focusPolicy(), Qt::NoFocus);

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
    EXPECT_LT(label2.right(), 128);

    // Resizing the window moves nothing.
    window_.resize(600, 600);
    QTest::qWait(20);
    EXPECT_EQ(Find<QWidget>("RichEdit2")->geometry(), QRect(8, 216, 369, 105));
}

TEST_F(Window, PanesAndTheButtonLieOverTheGraphicControls) {
    const QObjectList order = Client()->children();
    const auto depth = [&](const char* name) { return order.indexOf(Find<QWidget>(name)); };
    EXPECT_LT(depth("Image1"), depth("Bevel1"));
    for (const char* windowed : {"RichEdit1", "Button1", "RichEdit2"})
        for (const char* graphic : {"Speed2", "Label1", "Image1", "Bevel1", "Label2", "Label3"}) {
            SCOPED_TRACE(std::string(windowed) + " over " + graphic);
            EXPECT_GT(depth(windowed), depth(graphic));
        }
}

TEST_F(Window, UsesTheDesignedFonts) {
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
    EXPECT_EQ(add->palette().color(QPalette::Active, QPalette::ButtonText), QColor(Qt::red));
    EXPECT_FALSE(QFontInfo(window_.font()).bold());
    EXPECT_EQ(QFontInfo(window_.font()).pixelSize(), 11);

    for (const char* name : {"RichEdit1", "RichEdit2"}) {
        SCOPED_TRACE(name);
        auto* edit = Find<QPlainTextEdit>(name);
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
    EXPECT_EQ(dir_.Listing(), "");
}

TEST_F(Window, OpenAddSaveThroughTheWidgetsWritesWhatTheFormWrites) {
    const test::PixelBits pixels = test::PatternPixels(7);
    dir_.Write("picture.bmp", test::MonoBitmapFile(pixels));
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
    for (const QPoint dot : {QPoint(0, 0), QPoint(83, 47), QPoint(41, 23), QPoint(7, 40)}) {
        SCOPED_TRACE(dot.x() * 100 + dot.y());
        const QRgb want = image1->Image().pixel(dot);
        EXPECT_EQ(shown.pixel(dot * 4), want);
        EXPECT_EQ(shown.pixel(dot * 4 + QPoint(3, 3)), want);
    }

    Click(add);
    EXPECT_FALSE(add->isEnabled());
    EXPECT_EQ(Text(Find<QLabel>("Label3")->text()), "504");
    EXPECT_EQ(Find<QPlainTextEdit>("RichEdit2")->document()->blockCount(), 32 + 1);  // the last line's break
    Click(save);
    EXPECT_FALSE(save->isEnabled());
    EXPECT_TRUE(boxes_.empty());

    // The same road on a headless form gives the same file.
    TTavrik headless;
    headless.FormCreate();
    headless.OpenDialog1.Chooser = [&](const TOpenDialog&) { return dir_.File("picture.bmp"); };
    headless.ImageListingName = "headless.hex";
    headless.open1Click();
    headless.Button1Click();
    headless.Speed2Click();
    EXPECT_EQ(dir_.Read("temp.hex"), dir_.Read("headless.hex"));
    EXPECT_TRUE(dir_.Read("temp.hex").ends_with("\r\n:00000001FF\r\n"));
}

TEST_F(Window, AFailureIsReportedWithTheExecutablesNameAsCaption) {
    dir_.Write("broken.bmp", "XX not a bitmap");
    Open(dir_.File("broken.bmp"));
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].Caption, "Tool");
    EXPECT_EQ(boxes_[0].Text, "Bitmap image is not valid.");
    // The widgets show what the steps before the failure left.
    EXPECT_TRUE(Find<QPushButton>("Button1")->isEnabled());
    EXPECT_FALSE(Find<QPlainTextEdit>("RichEdit1")->isVisible());

    Click(Find<QPushButton>("Button1"));
    ASSERT_EQ(boxes_.size(), 2u);
    EXPECT_EQ(boxes_[1].Text, "'' is not a valid integer value.");
}

TEST_F(Window, WhatTheUserTypesIsTheTextThatSaveConverts) {
    dir_.Write("note.txt", "AB\r\n");
    Open(dir_.File("note.txt"));
    auto* source = Find<QPlainTextEdit>("RichEdit1");
    ASSERT_TRUE(source->isVisible());
    EXPECT_EQ(Text(source->toPlainText()), "AB\n");
    source->moveCursor(QTextCursor::End);
    QTest::keyClicks(source, "Cd");
    Click(Find<QToolButton>("Speed2"));
    EXPECT_TRUE(boxes_.empty());
    EXPECT_EQ(Text(Find<QLabel>("Label3")->text()), "8192");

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
    for (int line = 0; line < 100; ++line) text += std::string(99, 'x') + static_cast<char>('a' + line % 26) + "\r\n";
    dir_.Write("long.txt", text);
    Open(dir_.File("long.txt"));
    Click(Find<QToolButton>("Speed2"));
    ASSERT_TRUE(boxes_.empty());

    const int start = window_.Form().RichEdit1.SelStart();
    ASSERT_GT(start, 0);
    const QTextCursor cursor = Find<QPlainTextEdit>("RichEdit1")->textCursor();
    EXPECT_EQ(cursor.block().blockNumber(), start / 102);
    EXPECT_EQ(cursor.selectionStart() - cursor.block().position(), start % 102);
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
    cursor.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, 9);
    cursor.movePosition(QTextCursor::Left, QTextCursor::KeepAnchor, 4);
    listing->setTextCursor(cursor);
    down->setValue(20);
    const QString selected = cursor.selectedText();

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
    Open(dir_.File("picture.bmp"));
    const TRichEdit& pane = window_.Form().RichEdit2;
    EXPECT_EQ(pane.Line(25), before.substr(0, 5) + U"X" + before.substr(9));
    EXPECT_EQ(pane.SelStart(), static_cast<int>(pane.Text().find(pane.Line(25))) + 6);
    EXPECT_EQ(window_.Form().RichEdit2.SelLength(), 0);
}

TEST_F(Window, EnterOrSpaceOnTheFocusedAddClicksIt) {
    dir_.Write("picture.bmp", test::MonoBitmapFile(test::AllPixels(false)));
    window_.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window_));
    auto* add = Find<QPushButton>("Button1");
    int total = 0;
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}) {
        SCOPED_TRACE(key);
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
    Open(dir_.File("picture.bmp"));
    Open(dir_.File("note.txt"));  // shows the source pane; ADD stays enabled
    window_.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window_));
    auto* source = Find<QPlainTextEdit>("RichEdit1");
    source->setFocus();
    QTest::keyClick(source, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), Find<QWidget>("Button1"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), Find<QWidget>("RichEdit2"));
}

TEST_F(Window, TheSourcePaneCoversThePictureWhileShown) {
    const QPoint inside(100, 100);
    EXPECT_EQ(Client()->childAt(inside), Find<QWidget>("Image1"));
    dir_.Write("note.txt", "text");
    Open(dir_.File("note.txt"));
    QWidget* hit = Client()->childAt(inside);
    EXPECT_TRUE(Find<QWidget>("RichEdit1")->isAncestorOf(hit));
    for (const QPoint corner : {QPoint(24, 8), QPoint(360, 200)})
        EXPECT_TRUE(Find<QWidget>("RichEdit1")->geometry().contains(corner));
}

}  // namespace
}  // namespace tavrik
