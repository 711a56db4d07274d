#pragma once

#include <QRect>
#include <QWidget>

namespace tavrik {

// Where a desktop's own dialog should stand, given the frame the window manager
// put it in, the frame of the window it belongs to and the screen's free area:
// where it is, if it takes at most three quarters of the free area's width and
// height and lies within it; otherwise brought down to that, centred over its
// window and moved only as far as it takes to lie within the free area.
QRect DesktopDialogFrame(const QRect& dialog, const QRect& over, const QRect& available);

// Brings the desktop's own dialog that `dialog` stands in for over `over`'s
// window, as DesktopDialogFrame places it, once the window manager has it.
// Only under X11; elsewhere nothing is done.
void PlaceDesktopDialog(QWidget* over, QObject* dialog);

}  // namespace tavrik
