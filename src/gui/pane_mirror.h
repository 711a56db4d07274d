#pragma once

#include <string>

#include "toolkit/richedit.h"

class QPlainTextEdit;

namespace tavrik {

// Keeps a text widget and a form's pane in step. The pane holds the text and
// the selection; the widget shows them. A pane's CR LF is one line break in
// the widget, and a character beyond the BMP two UTF-16 units there.
class PaneMirror {
public:
    PaneMirror(QPlainTextEdit& widget, TRichEdit& pane) : widget_(&widget), pane_(&pane) {}

    // Before a command: what the user typed into the widget becomes the pane's
    // text, and where the caret is or what is selected, the pane's selection.
    void TakeTyping();

    // After a command: the widget shows the pane as it now is. Only what
    // changed is replaced, so that the caret and the view stay with the text
    // around them; only a moved selection (or a new text) scrolls the view.
    // A backward selection stays backward while only the text changes.
    void Show();

private:
    QPlainTextEdit* widget_;
    TRichEdit* pane_;
    // What the widget shows.
    unsigned revision_ = ~0u;
    std::u32string text_;
    int selStart_ = -1;
    int selLength_ = -1;
    bool backward_ = false;  // the user selected from the end to the start
};

}  // namespace tavrik
