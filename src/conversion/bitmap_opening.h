#pragma once

#include <string>

#include "app/tavrik.h"
#include "command/step_runner.h"

namespace tavrik {

// What became of a bitmap opened as `image` opens it before its ADD.
struct BitmapOpening {
    // The form holds its picture and, unless taken as it is, its listing will show it.
    bool Opened = false;
    // The display will show it inverted: its user is warned (ShownInvertedWarning).
    bool ShownInverted = false;
};

// Opens the bitmap `file` through the form's own Open, as if chosen in its
// dialog. It is read once: the fit check and Open see the same bytes. Unless
// `asIs`, a bitmap whose listing would not show its picture is refused, and
// where Open fails, a misread is the reason given. Each refusal and error is
// reported by `steps`, with the file's name.
BitmapOpening OpenCheckedBitmap(TTavrik& form, StepRunner& steps, const std::string& file, bool asIs);

// The warning of a bitmap the display shows inverted, as one line with its end:
// "FILE: warning: the display shows it inverted: ...".
std::string ShownInvertedWarning(const std::string& file);

}  // namespace tavrik
