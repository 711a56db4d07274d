#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>

#include "toolkit/bmp.h"

namespace tavrik {

// Controls are plain objects: the commands set their fields, and a window (or a
// test) reads them back after every event.
struct TControl {
    bool Enabled = true;
    bool Visible = true;
};

struct TButton : TControl {
    std::string Caption;
};

struct TSpeedButton : TControl {
    std::string Caption;
};

struct TLabel : TControl {
    std::string Caption;
};

struct TMenuItem : TControl {
    std::string Caption;
};

class TPicture {
public:
    // Loads a bitmap file; the picture is replaced only when the file loads
    // without error. A 0-byte file is an empty picture.
    void LoadFromFile(const std::string& fileName);
    const Bitmap& Graphic() const { return graphic_; }
    bool Empty() const { return graphic_.Empty(); }

private:
    Bitmap graphic_;
};

struct TImage : TControl {
    TPicture Picture;
};

enum class TOpenOption { ofHideReadOnly, ofNoChangeDir, ofPathMustExist, ofFileMustExist, ofEnableSizing };
using TOpenOptions = std::set<TOpenOption>;

// The file-open dialog. What the user answers comes from `Chooser`: a window
// shows the real dialog there, a test or the command line supplies the file.
class TOpenDialog {
public:
    TOpenOptions Options;
    std::string Filter;
    std::string FileName;  // the chosen file's full path

    // Gets the dialog with its options, filter and last file name; returns the
    // chosen file, or nothing when the user cancelled.
    std::function<std::optional<std::string>(const TOpenDialog&)> Chooser;

    // True when a file was chosen; FileName then holds its full path.
    bool Execute();
};

}  // namespace tavrik
