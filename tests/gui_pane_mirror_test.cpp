#include "gui/pane_mirror.h"

#include <gtest/gtest.h>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>

namespace tavrik {
namespace {

QString Q(const std::u32string& text) { return QString::fromUcs4(text.data(), static_cast<qsizetype>(text.size())); }

// A pane and the widget that shows it, on the offscreen screen.
class PaneMirrorTest : public ::testing::Test {
protected:
    PaneMirrorTest() {
        widget_.resize(200, 100);
        widget_.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&widget_));
    }

    // Selects in the widget as the user does, from `anchor` to `position`.
    void Select(int anchor, int position) {
        QTextCursor cursor = widget_.textCursor();
        cursor.setPosition(anchor);
        cursor.setPosition(position, QTextCursor::KeepAnchor);
        widget_.setTextCursor(cursor);
    }

    QPlainTextEdit widget_;
    TRichEdit pane_;
    PaneMirror mirror_{widget_, pane_};
};

// A pane position and a place in the widget part at every CR LF, one position
// fewer, and at every character beyond the BMP, one more.
TEST_F(PaneMirrorTest, ShowsThePanesTextAndSelectionInTheWidgetsUnits) {
    struct Row {
        const char* name;
        std::u32string text;
        int selStart, selLength;
        QString shown;
        int start, end;  // in the widget
        QString selected;
    };
    const Row rows[] = {
        {"a line break", U"ab\r\ncd", 4, 2, "ab\ncd", 3, 5, "cd"},
        {"a wide character", U"\U0001F600xy", 1, 1, Q(U"\U0001F600xy"), 2, 3, "x"},
        {"a selection over a break", U"ab\r\ncd", 1, 4, "ab\ncd", 1, 4, Q(U"b\u2029c")},
        {"the end", U"ab\r\n", 4, 0, "ab\n", 3, 3, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        pane_.SetText(row.text);
        pane_.SetSelStart(row.selStart);
        pane_.SetSelLength(row.selLength);
        mirror_.Show();
        EXPECT_EQ(widget_.toPlainText(), row.shown);
        const QTextCursor cursor = widget_.textCursor();
        EXPECT_EQ(cursor.selectionStart(), row.start);
        EXPECT_EQ(cursor.selectionEnd(), row.end);
        EXPECT_EQ(cursor.selectedText(), row.selected);
        EXPECT_FALSE(widget_.document()->isModified());
        EXPECT_FALSE(widget_.document()->isUndoAvailable()) << "the user cannot undo a command";
    }
}

TEST_F(PaneMirrorTest, TakesTheUsersTypingAndSelectionIntoThePane) {
    pane_.SetText(U"\U0001F600 one\r\ntwo");
    mirror_.Show();
    QTextCursor end = widget_.textCursor();
    end.movePosition(QTextCursor::End);
    end.insertText(Q(U"\n\u00A0three"));  // a no-break space stays one
    Select(9, 2);                         // backward, from inside "two" to the start of " one"
    mirror_.TakeTyping();
    EXPECT_EQ(pane_.Text(), U"\U0001F600 one\r\ntwo\r\n\u00A0three");
    EXPECT_EQ(pane_.SelStart(), 1);
    EXPECT_EQ(pane_.SelLength(), 8);  // " one", the CR LF and "tw"
    EXPECT_FALSE(widget_.document()->isModified());

    // Nothing typed: the selection alone is taken.
    const unsigned revision = pane_.Revision();
    Select(0, 2);
    mirror_.TakeTyping();
    EXPECT_EQ(pane_.Revision(), revision);
    EXPECT_EQ(pane_.SelStart(), 0);
    EXPECT_EQ(pane_.SelLength(), 1);
}

// As in an edit control whose lines are added: the caret, a backward selection
// and the view stay where they are.
TEST_F(PaneMirrorTest, ALineAddedLeavesTheSelectionAndTheView) {
    for (int i = 0; i < 200; ++i) pane_.AddLine(U"line " + std::u32string(1, U'a' + static_cast<char32_t>(i % 26)));
    mirror_.Show();
    QScrollBar& down = *widget_.verticalScrollBar();
    ASSERT_GT(down.maximum(), 100);
    const int lineTwo = widget_.document()->findBlockByNumber(2).position();
    Select(lineTwo + 4, lineTwo + 1);
    down.setValue(100);
    mirror_.TakeTyping();

    pane_.AddLine(U"added");
    mirror_.Show();
    const QTextCursor cursor = widget_.textCursor();
    EXPECT_EQ(cursor.anchor(), lineTwo + 4);
    EXPECT_EQ(cursor.position(), lineTwo + 1);
    EXPECT_EQ(down.value(), 100);
    EXPECT_EQ(widget_.document()->lastBlock().previous().text(), "added");

    // A selection the command moves is brought into view.
    pane_.SetSelStart(0);
    mirror_.Show();
    EXPECT_EQ(down.value(), 0);
}

TEST_F(PaneMirrorTest, ShowsWhetherThePaneIsEnabledAndVisible) {
    pane_.Enabled = false;
    pane_.Visible = false;
    mirror_.Show();
    EXPECT_FALSE(widget_.isEnabled());
    EXPECT_FALSE(widget_.isVisible());
    pane_.Enabled = true;
    pane_.Visible = true;
    mirror_.Show();
    EXPECT_TRUE(widget_.isEnabled());
    EXPECT_TRUE(widget_.isVisible());
}

}  // namespace
}  // namespace tavrik
