// The desktop program: the window layer on Qt Widgets, and the start-up.
#include <QApplication>
#include <string>
#include <vector>

#include "platform/posix_file_system.h"
#include "platform/program_paths.h"
#include "ui/app_state.h"
#include "ui/qt/qt_controls.h"
#include "ui/qt/qt_window_system.h"
#include "ui/startup.h"

int main(int argc, char** argv) {
    // Every argument is a path to open. Qt sees none of them, so a file whose
    // name looks like one of Qt's options is still a file.
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    int qtArgc = 1;
    QApplication application(qtArgc, argv);
    QApplication::setApplicationName(QStringLiteral("Cleavix"));
    QGuiApplication::setDesktopFileName(QStringLiteral("cleavix"));

    cleavix::AppState app;
    app.store = cleavix::RealSettingsStore();
    const std::string programFolder = cleavix::ProgramFolder();
    cleavix::PosixFileSystem files;
    app.dataDir = cleavix::DataFolder(files, programFolder);
    app.homePage = CLEAVIX_HOME_PAGE;
    cleavix::SetImageFolder(app.dataDir);

    cleavix::QtWindowSystem ui;
    return cleavix::RunProgram(ui, app, arguments, programFolder);
}
