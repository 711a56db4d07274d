#pragma once

#include <QDialog>
#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <functional>
#include <optional>
#include <string>

#include "picture/framing.h"
#include "toolkit/application.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLayout;
class QLineEdit;
class QPushButton;
class QSlider;
class QSpinBox;

namespace tavrik {

class DotView;
class SourceView;

// Reads frame N (from 1) of the picture being prepared, its transparent parts
// on the background given.
using FrameReader = std::function<WorkingPicture(int frame, BackgroundTone background)>;

// The window "Prepare NAME", where a picture is brought to the display's dots
// by eye: the picture beside the 84 x 48 dots it gives, redrawn at every
// change of the choices, and the tavrik-cli prepare command line that gives
// the same dots. "Use" (Enter) accepts it, Escape closes it, "Reset" goes
// back to prepare's defaults, and "Save bitmap..." writes the bitmap to a
// file the user chooses.
class PrepareWindow : public QDialog {
public:
    PrepareWindow(const TApplication& application, std::string picture, WorkingPicture working, FrameReader read,
                  QWidget* parent = nullptr);
    ~PrepareWindow() override;

    const PrepareChoices& Choices() const { return choices_; }
    const DotBits& Dots() const { return dots_; }
    // The 84 x 48 one-bit bitmap of the dots, as prepare writes it.
    std::string BitmapFile() const;

    // Set by the window that opens it: how a failure is shown, and the file
    // "Save bitmap..." writes, chosen from the one offered (nothing: cancelled).
    std::function<void(const ErrorBox&)> ReportError;
    std::function<std::optional<std::string>(const std::string& offered)> ChooseBitmapFile;

    // Whether a frame or page is being read now.
    bool Reading() const { return reading_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void CreateControls();
    QLayout* CreateViews();
    QLayout* CreateFraming();
    QLayout* CreateTurns();
    QLayout* CreateTones();
    QLayout* CreateCommandLine();
    QWidget* CreateButtons();
    // A check box that sets one choice.
    QCheckBox* CreateCheck(const char* caption, const char* name,
                           const std::function<void(PrepareChoices&, bool)>& choose);
    // Runs a step as a command runs: an error it raises is reported.
    bool Run(const std::function<void()>& step);
    void Change(const std::function<void(PrepareChoices&)>& change);
    // Reads the frame and background the controls ask for, when the picture
    // shown is another.
    void TakeReading();
    void SaveBitmap();
    // Every choice back at prepare's default, the picture read again where its frame or background was another.
    void Reset();
    // The dots worked out again, and every control made to show the choices.
    void ShowChoices();
    // The window brought within the screen's free area, the views shrunk to
    // what it leaves, when the size it asks for does not fit.
    void FitOnScreen();

    const TApplication& application_;
    std::string picture_;
    WorkingPicture working_;
    FrameReader read_;
    PrepareChoices choices_;
    DotBits dots_{};
    bool reading_ = false;  // a frame is being read
    bool fitted_ = false;   // brought within the screen once, as it was first shown

    SourceView* source_ = nullptr;
    DotView* result_ = nullptr;
    QButtonGroup* framing_ = nullptr;
    QSpinBox* zoom_ = nullptr;
    QCheckBox* mirror_ = nullptr;
    QSlider* brightness_ = nullptr;
    QLabel* brightnessValue_ = nullptr;
    QSlider* contrast_ = nullptr;
    QLabel* contrastValue_ = nullptr;
    QCheckBox* thinLines_ = nullptr;
    QSlider* threshold_ = nullptr;
    QLabel* thresholdValue_ = nullptr;
    QComboBox* dither_ = nullptr;
    QCheckBox* invert_ = nullptr;
    QCheckBox* keepTones_ = nullptr;
    QComboBox* background_ = nullptr;
    QLabel* frameLabel_ = nullptr;
    QSpinBox* frame_ = nullptr;
    QLineEdit* commandLine_ = nullptr;
    QLabel* readingLine_ = nullptr;
    QPushButton* use_ = nullptr;
};

// The bitmap a picture is prepared into: beside it, under its name with the
// extension ".bmp" in place of its own.
std::string PreparedBitmapName(const std::string& picture);

// Whether a file's name says it is a picture that prepare reads: its
// extension, in any case, is one of those prepare's declaration gives.
bool NamesPicture(const std::string& path);

// The open dialog's filter ("description|patterns") of the pictures prepare reads.
std::string PictureFilter();

// A name as the command line shows it: relative to the current folder when the
// file lies in it or below, otherwise as it was given.
std::string NameToShow(const std::string& path);

// The size a window that asks for `wanted`, and can be no smaller than
// `least`, takes on a screen whose free area is `available` when the window
// manager adds `frame` around it: as asked where it fits.
QSize SizeOnScreen(QSize wanted, QSize least, const QRect& available, const QMargins& frame);

// Where a window whose outer frame is `frame` goes to lie within `available`:
// where it is when it does, moved only as far as it takes otherwise, at worst to
// the area's top left corner.
QPoint PlaceOnScreen(const QRect& frame, const QRect& available);

}  // namespace tavrik
