// The desktop program: the window layer on Qt Widgets, and the start-up.
#include <QApplication>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/installation_config.h"
#include "platform/posix_file_system.h"
#include "platform/program_paths.h"
#include "platform/standard_descriptors.h"
#include "ui/app_state.h"
#include "ui/join_dialog.h"
#include "ui/program_options.h"
#include "ui/qt/qt_controls.h"
#include "ui/qt/qt_language.h"
#include "ui/qt/qt_window_report.h"
#include "ui/qt/qt_window_system.h"
#include "ui/split_dialog.h"
#include "ui/startup.h"
#include "workers/job_runner.h"

int main(int argc, char** argv) {
    // Before Qt, the settings or any file: a closed standard error would
    // otherwise be the first file opened, and Qt's and our notices would go
    // into it.
    if (!cleavix::OpenClosedStandardDescriptors()) return 1;
    // Every argument is a path to open. Qt sees none of them, so a file whose
    // name looks like one of Qt's options is still a file.
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    // Answered before Qt starts, so that they need no display.
    if (const auto question = cleavix::QuestionOf(arguments);
        question != cleavix::ProgramQuestion::kNone) {
        const std::string answer = cleavix::AnswerOf(question);
        const bool written = std::fwrite(answer.data(), 1, answer.size(), stdout) == answer.size();
        return std::fflush(stdout) == 0 && written ? 0 : 1;
    }
    int qtArgc = 1;
    QApplication application(qtArgc, argv);
    QApplication::setApplicationName(QStringLiteral("Cleavix"));
    QGuiApplication::setDesktopFileName(QStringLiteral("cleavix"));
    cleavix::InstallWindowReport();

    // After the application, which sets the locale from the environment:
    // the language steers gettext through the locale's message category.
    const std::string programFolder = cleavix::ProgramFolder();
    cleavix::PosixFileSystem files;
    cleavix::UseQtLanguage(cleavix::UseLanguageOfEnvironment(files, programFolder));

    cleavix::AppState app;
    app.store = cleavix::RealSettingsStore(files);
    app.dataDir = cleavix::DataFolder(files, programFolder);
    app.homePage = CLEAVIX_HOME_PAGE;
    app.files = &files;
    app.choicesPath = cleavix::DeskChoicesPath();
    app.fallbackKey = cleavix::LoadFallbackKey(files, app.dataDir);
    app.openSplit = [&app](cleavix::WindowSystem& ui, cleavix::WindowHandle owner) {
        cleavix::RunSplitDialog(ui, app, owner);
    };
    app.openJoin = [&app](cleavix::WindowSystem& ui, cleavix::WindowHandle owner) {
        cleavix::RunJoinDialog(ui, app, owner);
    };
    cleavix::SetImageFolder(app.dataDir);

    cleavix::QtWindowSystem ui;
    const int exitCode = cleavix::RunProgram(ui, app, arguments);
    // The main window closes during a job only once the job has ended; its
    // thread is let finish before the program goes.
    cleavix::WaitForJob();
    return exitCode;
}
