// tavrik: the desktop window.
#include <QApplication>
#include <QIcon>

#include "gui/tavrik_window.h"
#include "toolkit/application.h"

int main(int argc, char** argv) {
    QApplication qt(argc, argv);
    QApplication::setWindowIcon(QIcon(":/tavrik.png"));  // the window's own image
    QGuiApplication::setDesktopFileName("tavrik");
    // The box's caption comes from the executable's own name, not from argv[0].
    const tavrik::TApplication application(QCoreApplication::applicationFilePath().toStdString());
    tavrik::TavrikWindow window(application);
    window.show();
    return qt.exec();
}
