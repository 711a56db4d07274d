#pragma once

#include <QApplication>
#include <QDeadlineTimer>
#include <QFileDialog>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <functional>
#include <string>

namespace tavrik::test {

// Answers the next modal window of kind T once it shows, so that a test can
// drive code that calls exec(). Gives up after a few seconds, leaving the
// window to the test's own checks.
template <typename T>
void WhenShown(std::function<void(T&)> answer) {
    auto* timer = new QTimer;
    const QDeadlineTimer deadline(5000);
    QObject::connect(timer, &QTimer::timeout, [timer, deadline, answer] {
        auto* shown = qobject_cast<T*>(QApplication::activeModalWidget());
        if (shown == nullptr && !deadline.hasExpired()) return;
        timer->stop();
        timer->deleteLater();
        if (shown != nullptr) answer(*shown);
    });
    timer->start(10);
}

// What a shown message box says and how it behaves, taken before it is answered.
struct SeenBox {
    QMessageBox::Icon Icon = QMessageBox::NoIcon;
    QString Caption, Text;
    Qt::TextFormat Format = Qt::AutoText;
    Qt::WindowModality Modality = Qt::NonModal;
    QList<QMessageBox::StandardButton> Buttons;
};

inline SeenBox Seen(const QMessageBox& box) {
    SeenBox seen{box.icon(), box.windowTitle(), box.text(), box.textFormat(), box.windowModality(), {}};
    for (QAbstractButton* button : box.buttons()) seen.Buttons.push_back(box.standardButton(button));
    return seen;
}

// Picks `path` in a shown file dialog and presses its Open button. The dialog
// does not write into its name field while the field has the focus, and it
// reads its folder in the background.
inline void Choose(QFileDialog& dialog, const std::string& path) {
    const QString wanted = QFile::decodeName(QByteArray::fromStdString(path));
    const bool taken = QTest::qWaitFor(
        [&] {
            if (QWidget* focused = dialog.focusWidget()) focused->clearFocus();
            dialog.selectFile(wanted);
            return dialog.selectedFiles() == QStringList{wanted};
        },
        3000);
    if (taken) QMetaObject::invokeMethod(&dialog, "accept");
}

}  // namespace tavrik::test
