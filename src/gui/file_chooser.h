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

// The desktop's list of recently used files (XBEL, as GTK writes it) without
// its entry for the file `path`, when it has one that no program but `program`
// has used; nothing when there is no such entry to take off.
std::optional<QString> RecentFilesWithout(const QString& xbel, const std::string& path, const QString& program);

// Where a desktop's own dialog should stand, given the frame the window manager
// put it in, the frame of the window it belongs to and the screen's free area:
// where it is, if it takes at most three quarters of the free area's width and
// height and lies within it; otherwise brought down to that, centred over its
// window and moved only as far as it takes to lie within the free area.
QRect DesktopDialogFrame(const QRect& dialog, const QRect& over, const QRect& available);

// The size a dialog that asks for `wanted` gets on a screen whose free area is
// `available`, when the window manager adds `frame` around it: never more than
// the free area holds.
QSize FitOnScreen(QSize wanted, const QRect& available, const QMargins& frame);

// The bytes of a path that Qt holds as text. Linux allows any bytes in a name,
// and a name that is not UTF-8 reaches Qt with U+FFFD in place of its odd bytes;
// such a name is looked up in its folder so that the right file still opens.
std::string NativePath(const QString& path);

}  // namespace tavrik
