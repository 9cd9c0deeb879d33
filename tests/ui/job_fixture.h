#pragma once
// The job dialogs on the in-memory window layer with the real workers, the
// real file system and the installation's data beside the test program.

#include "platform/installation_config.h"
#include "platform/posix_file_system.h"
#include "platform/program_paths.h"
#include "tests/support/temp_folder.h"
#include "tests/ui/ui_fixture.h"
#include "workers/job_runner.h"

namespace cleavix {

class JobFixture : public UiFixture {
  protected:
    JobFixture() {
        app.files = &files;
        app.dataDir = ProgramFolder();
        app.fallbackKey = LoadFallbackKey(files, app.dataDir);
        app.mainWindow = ui.CreateMainWindow(MainWindowClass(), {});
        app.settings.settingsKey = "nothing";
    }
    ~JobFixture() override { WaitForJob(); }

    // Pumps the worker's calls until the job has ended and its thread is gone.
    bool FinishJob() {
        const bool ended = ui.PumpUntil([] { return !JobIsRunning(); }, std::chrono::seconds(20));
        ui.RunPendingUiCalls();
        return ended;
    }

    PosixFileSystem files;
    TempFolder dir;
};

}  // namespace cleavix
