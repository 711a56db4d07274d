#include "gui/pane_mirror.h"

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <utility>

namespace tavrik {

namespace {

bool IsBreak(const std::u32string& text, std::size_t i) {
    return text[i] == U'\r' && i + 1 < text.size() && text[i + 1] == U'\n';
}

// A pane's CR LF is one line break in a Qt document; characters beyond the BMP
// take two UTF-16 units there.
QString ToDocument(const std::u32string& text) {
    QString document;
    document.reserve(static_cast<qsizetype>(text.size()));
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char32_t c = text[i];
        if (IsBreak(text, i)) continue;
        if (QChar::requiresSurrogates(c)) {
            document.append(QChar(QChar::highSurrogate(c)));
            document.append(QChar(QChar::lowSurrogate(c)));
        } else {
            document.append(QChar(static_cast<char16_t>(c)));
        }
    }
    return document;
}

int DocumentPosition(const std::u32string& text, int position) {
    int units = 0;
    for (std::size_t i = 0; i < static_cast<std::size_t>(position); ++i) {
        if (IsBreak(text, i)) continue;
        units += QChar::requiresSurrogates(text[i]) ? 2 : 1;
    }
    return units;
}

// The inverse: the pane position of a place in the document.
int PanePosition(const std::u32string& text, int units) {
    std::size_t i = 0;
    for (int seen = 0; i < text.size() && seen < units; ++i) {
        if (IsBreak(text, i)) continue;
        seen += QChar::requiresSurrogates(text[i]) ? 2 : 1;
    }
    return static_cast<int>(i);
}

// Brings the document from `before` to `after` by replacing only what differs,
// so that the user's caret and the view stay with the text around them, as in
// an edit control whose lines are added or deleted. A line break is never split.
// Returns whether the whole text was new.
bool ReplaceChanged(QPlainTextEdit& widget, const std::u32string& before, const std::u32string& after) {
    const std::size_t shorter = std::min(before.size(), after.size());
    std::size_t prefix = 0;
    while (prefix < shorter && before[prefix] == after[prefix]) ++prefix;
    if (prefix > 0 && before[prefix - 1] == U'\r') --prefix;
    std::size_t suffix = 0;
    while (suffix < shorter - prefix && before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix])
        ++suffix;
    if (suffix > 0 && before[before.size() - suffix] == U'\n') --suffix;

    QTextDocument& document = *widget.document();
    document.setUndoRedoEnabled(false);  // the user cannot undo a command
    if (prefix == 0 && suffix == 0) {
        widget.setPlainText(ToDocument(after));
    } else {
        QTextCursor changed(&document);
        changed.setPosition(DocumentPosition(before, static_cast<int>(prefix)));
        changed.setPosition(DocumentPosition(before, static_cast<int>(before.size() - suffix)),
                            QTextCursor::KeepAnchor);
        changed.insertText(ToDocument(after.substr(prefix, after.size() - suffix - prefix)));
    }
    document.setUndoRedoEnabled(true);
    document.setModified(false);
    return prefix == 0 && suffix == 0;
}

// The raw text, not toPlainText(), which would turn no-break spaces into spaces.
std::u32string FromDocument(const QTextDocument& document) {
    QString raw = document.toRawText();
    raw.replace(QChar::ParagraphSeparator, u'\n');
    const QList<uint> units = raw.toUcs4();
    return std::u32string(units.begin(), units.end());
}

}  // namespace

void PaneMirror::TakeTyping() {
    QTextDocument& document = *widget_->document();
    if (document.isModified()) {
        pane_->SetText(FromDocument(document));
        document.setModified(false);
        text_ = pane_->Text();
        revision_ = pane_->Revision();
    }
    // Where the user put the caret or selected is the pane's selection.
    const QTextCursor cursor = widget_->textCursor();
    const int start = PanePosition(text_, cursor.selectionStart());
    pane_->SetSelStart(start);
    pane_->SetSelLength(PanePosition(text_, cursor.selectionEnd()) - start);
    selStart_ = pane_->SelStart();
    selLength_ = pane_->SelLength();
    backward_ = cursor.anchor() > cursor.position();
}

void PaneMirror::Show() {
    widget_->setEnabled(pane_->Enabled);
    widget_->setVisible(pane_->Visible);
    const bool textChanged = pane_->Revision() != revision_;
    const bool selectionMoved = pane_->SelStart() != selStart_ || pane_->SelLength() != selLength_;
    if (!textChanged && !selectionMoved) return;
    // Only setting the selection scrolls a pane; adding and deleting lines
    // leave the view where it was.
    const int across = widget_->horizontalScrollBar()->value();
    const int down = widget_->verticalScrollBar()->value();
    bool wholeText = false;
    if (textChanged) {
        wholeText = ReplaceChanged(*widget_, text_, pane_->Text());
        text_ = pane_->Text();
        revision_ = pane_->Revision();
    }
    int anchor = DocumentPosition(pane_->Text(), pane_->SelStart());
    int position = DocumentPosition(pane_->Text(), pane_->SelStart() + pane_->SelLength());
    if (!selectionMoved && backward_) std::swap(anchor, position);
    QTextCursor cursor = widget_->textCursor();
    cursor.setPosition(anchor);
    cursor.setPosition(position, QTextCursor::KeepAnchor);
    widget_->setTextCursor(cursor);
    if (selectionMoved || wholeText) {
        widget_->ensureCursorVisible();
    } else {
        widget_->horizontalScrollBar()->setValue(across);
        widget_->verticalScrollBar()->setValue(down);
    }
    selStart_ = pane_->SelStart();
    selLength_ = pane_->SelLength();
    backward_ = anchor > position;
}

}  // namespace tavrik
