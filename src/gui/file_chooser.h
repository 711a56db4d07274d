#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <optional>
#include <string>
#include <string_view>

#include "toolkit/controls.h"

namespace tavrik {

// Shows the open-file dialog for `dialog` (its options, filter and last file
// name) and returns the chosen file's path as the file system spells it, or
// nothing when the user cancelled. `native` picks the desktop's own dialog where
// there is one; otherwise Qt's.
std::optional<std::string> ChooseFile(const TOpenDialog& dialog, QWidget* parent, bool native);

// Shows the save-file dialog for a one-bit bitmap, `offered` named in its
// folder, and returns the path chosen (with ".bmp" added to a name that has no
// extension), or nothing when the user cancelled. A file that exists is
// replaced only once the user has said so.
std::optional<std::string> ChooseBitmapFile(const std::string& offered, QWidget* parent, bool native);

// A filter of "description|patterns" pairs (patterns separated by ";") as Qt's
// name filters; the dialog shows each description as it is written.
QStringList NameFilters(std::string_view filter);

// The same filters for a desktop's own dialog. Qt hands it only the text before
// a filter's first "(", which would cut a description's own "(*.bmp;*.txt)"
// off; its parentheses are given as look-alike signs, so that it shows whole.
QStringList NativeNameFilters(std::string_view filter);

// The size a dialog that asks for `wanted` gets on a screen whose free area is
// `available`, when the window manager adds `frame` around it: never more than
// the free area holds.
QSize FitOnScreen(QSize wanted, const QRect& available, const QMargins& frame);

}  // namespace tavrik
