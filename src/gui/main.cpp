// tavrik: the desktop window, opening the file it is given as "Open" would.
#include <QApplication>
#include <QIcon>
#include <QTimer>
#include <cstdio>
#include <filesystem>

#include "command/process.h"
#include "gui/tavrik_window.h"
#include "toolkit/application.h"

namespace {

// A name given against the current folder, as the dialog would give it: whole,
// and without the "." steps, which never change what a path names.
std::string FullPath(const char* given) {
    std::error_code error;
    const std::filesystem::path whole = std::filesystem::absolute(given, error);
    if (error) return given;
    std::filesystem::path path;
    for (const std::filesystem::path& step : whole)
        if (step != ".") path /= step;
    return path.string();
}

}  // namespace

int main(int argc, char** argv) {
    tavrik::TakeFileSizeLimitAsWriteError();
    QApplication qt(argc, argv);  // takes Qt's own options out of argv
    if (argc > 2) {
        std::fputs("usage: tavrik [FILE]\n", stderr);
        return 2;
    }
    QApplication::setWindowIcon(QIcon(":/tavrik.png"));  // the window's own image
    QGuiApplication::setDesktopFileName("tavrik");
    // The box's caption comes from the executable's own name, not from argv[0].
    const tavrik::TApplication application(QCoreApplication::applicationFilePath().toStdString());
    tavrik::TavrikWindow window(application);
    window.show();
    if (argc == 2) {
        // Once the window is up, so that a box about the file shows over it.
        QTimer::singleShot(0, &window, [&window, file = FullPath(argv[1])] { window.OpenFile(file); });
    }
    return qt.exec();
}
