#pragma once

#include <QMainWindow>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/tavrik.h"
#include "gui/pane_mirror.h"
#include "picture/framing.h"
#include "toolkit/application.h"

class QAction;
class QDropEvent;
class QFrame;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

namespace tavrik {

class PictureView;

// The window "Tavrik": shows a TTavrik and its controls as widgets. It adds no
// behaviour: a click runs the form's handler through the application, then the
// widgets are made to show the controls again. Commands never touch a widget.
class TavrikWindow : public QMainWindow {
public:
    // `nativeDialog` picks the desktop's own file dialog where there is one.
    explicit TavrikWindow(const TApplication& application, bool nativeDialog = true);
    ~TavrikWindow() override;

    TTavrik& Form() { return form_; }

    // Runs "Open" with `path` as the dialog's answer: a file given on the
    // command line or dropped on the window opens as a chosen one does. A
    // picture (any other extension than Open's) opens the preparation window
    // instead, and its "Use" opens the bitmap made of it, unwritten.
    void OpenFile(const std::string& path);

    // Shows a command's error; the real box by default, a test may record it.
    std::function<void(const ErrorBox&)> ReportError;
    // Warns of an opened bitmap whose listing will not show its picture as the
    // window shows it; the real box by default, a test may record it.
    std::function<void(const ErrorBox&)> ReportWarning;
    // Says that Open or a drop waits while a picture is being read; a box
    // beside the window by default, a test may record it.
    std::function<void(const ErrorBox&)> ReportBusy;
    // Reads frame N (from 1) of a picture to prepare; tavrik-prepare by
    // default, a test may stand in for it.
    std::function<WorkingPicture(const std::string& picture, int frame, BackgroundTone background)> ReadPicture;

protected:
    void showEvent(QShowEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void CreateControls();
    // The commands as the user gives them, each run only while its control is
    // enabled, with what the window adds around them.
    void OpenCommand();
    void AddCommand();
    void SaveCommand();
    // Runs one handler of the form as the message loop does: the user's typing
    // is taken into the panes first, the widgets show the outcome, and then an
    // error is reported. True when the handler ran to its end.
    bool Run(void (TTavrik::*handler)());
    // The preparation window for a picture, and the bitmap its "Use" made.
    void PrepareCommand(const std::string& picture);
    std::optional<std::string> PreparedBitmap(const std::string& picture);
    void WarnOfBitmap(const std::string& path);
    void WarnOfText(const std::string& path);
    // Tells the user that `what` waits for the picture being read.
    void SayReading();
    std::optional<std::string> TakeDrag(QDropEvent* event);
    void PlaceOnScreen(const QSize& outer);
    void TakeTyping();
    void ShowControls();

    bool eventFilter(QObject* watched, QEvent* event) override;

    const TApplication& application_;
    bool nativeDialog_;
    TTavrik form_;

    QToolButton* speed2_ = nullptr;
    QLabel* label1_ = nullptr;
    PictureView* image1_ = nullptr;
    QFrame* bevel1_ = nullptr;
    QLabel* label2_ = nullptr;
    QLabel* label3_ = nullptr;
    QPlainTextEdit* richEdit1_ = nullptr;
    QPushButton* button1_ = nullptr;
    QPlainTextEdit* richEdit2_ = nullptr;
    QAction* open1_ = nullptr;

    std::vector<PaneMirror> panes_;  // the two panes, in step with the form's

    std::optional<std::string> given_;     // the answer Open takes instead of the dialog's
    std::optional<std::string> answered_;  // what the last Open was answered
    std::optional<std::string> picked_;    // a picture chosen in Open's dialog, to prepare
    std::optional<std::string> reading_;   // the picture being read, while it is
    bool busy_ = false;                    // a command, or the box after it, is running
    bool framed_ = false;                  // placed again once its frame was known
};

// Where a window whose outer size (frame included) is `outer` goes to lie within
// `available`: at `designed` when it fits, else moved just enough, and at worst
// at the area's top left corner.
QPoint FitOnScreen(QPoint designed, QSize outer, const QRect& available);

}  // namespace tavrik
