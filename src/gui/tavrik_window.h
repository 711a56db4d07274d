#pragma once

#include <QMainWindow>
#include <array>
#include <functional>
#include <string>
#include <tuple>

#include "app/tavrik.h"
#include "toolkit/application.h"

class QAction;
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

    // Shows a command's error; the real box by default, a test may record it.
    std::function<void(const ErrorBox&)> ReportError;

private:
    void CreateControls();
    // Runs one handler of the form as the message loop does: the user's typing
    // is taken into the panes first, the widgets show the outcome, and then an
    // error is reported.
    void Run(void (TTavrik::*handler)());
    void TakeTyping();
    void ShowControls();

    struct Shown {
        unsigned revision = ~0u;
        std::u32string text;  // the pane's text as the widget shows it
        int selStart = -1;
        int selLength = -1;
        bool backward = false;  // the user selected from the end to the start
    };
    std::array<std::tuple<QPlainTextEdit*, TRichEdit*, Shown*>, 2> Panes();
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

    Shown shown1_;
    Shown shown2_;
};

}  // namespace tavrik
