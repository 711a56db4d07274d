#pragma once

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

// A filter of "description|patterns" pairs (patterns separated by ";") as Qt's
// name filters; the dialog shows each description as it is written.
QStringList NameFilters(std::string_view filter);

// The bytes of a path that Qt holds as text. Linux allows any bytes in a name,
// and a name that is not UTF-8 reaches Qt with U+FFFD in place of its odd bytes;
// such a name is looked up in its folder so that the right file still opens.
std::string NativePath(const QString& path);

}  // namespace tavrik
