#pragma once
// The program on real widgets, with a private configuration folder and the
// data files from beside the test program.

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/posix_file_system.h"
#include "platform/program_paths.h"
#include "settings/settings_file.h"
#include "settings/settings_location.h"
#include "tests/gui/gui_harness.h"
#include "tests/support/temp_folder.h"
#include "ui/app_state.h"
#include "ui/qt/qt_controls.h"
#include "ui/qt/qt_window_system.h"
#include "ui/startup.h"

namespace cleavix {

class GuiFixture : public ::testing::Test {
  protected:
    GuiFixture() {
        setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
        app.store = RealSettingsStore(posix);
        app.dataDir = ProgramFolder();
        app.homePage = "https://example.net/";
        app.files = &posix;
        SetImageFolder(app.dataDir);
    }
    ~GuiFixture() override { unsetenv("XDG_CONFIG_HOME"); }

    void SaveSettingsFile() { ASSERT_TRUE(SaveSettings(SettingsRecord{}, posix).empty()); }

    // Starts the program; script runs with the main window once no modal
    // window stands before it (the start-up message runs before the message
    // loop). The program ends when script closes the main window.
    int Run(std::vector<std::string> arguments, std::function<void(QWidget*)> script) {
        auto* poll = new QTimer(qApp);
        QObject::connect(poll, &QTimer::timeout, qApp, [this, poll, script] {
            QWidget* main = ui.Widget(app.mainWindow);
            if (!main || !main->isVisible() || QApplication::activeModalWidget()) return;
            poll->stop();
            poll->deleteLater();
            script(main);
        });
        poll->start(10);
        return RunProgram(ui, app, arguments);
    }

    TempFolder config;
    bool modalMissed = false;  // set when an awaited modal window never came
    PosixFileSystem posix;
    AppState app;
    QtWindowSystem ui;
};

}  // namespace cleavix
