#pragma once
// What the program's windows share for the whole run: the launch request,
// the running job's progress, the live settings and the way to the settings
// file. The main function owns one; every dialog works on it.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/fallback_key.h"
#include "common/job_record.h"
#include "common/settings_record.h"
#include "platform/file_system.h"
#include "settings/desk_choices.h"
#include "settings/settings_file.h"
#include "ui/launch_request.h"
#include "ui/ui_job_owner.h"
#include "ui/window/window_system.h"

namespace cleavix {

// The settings file as the dialogs use it; tests put failures in here.
// `detail` receives the file and the system's reason behind a failure.
struct SettingsStore {
    std::function<SettingsIoResult(SettingsRecord&, FailureDetail* detail)> load;
    std::function<std::vector<SettingsIoResult>(const SettingsRecord&, FailureDetail* detail)> save;
};

// The user's settings file, reached through `files`, which must outlive the
// store.
SettingsStore RealSettingsStore(FileSystem& files);

// Opens one of the job dialogs, owned by the main window. Empty: the command
// opens nothing.
using DialogOpener = std::function<void(WindowSystem& ui, WindowHandle owner)>;

class SetVerification;

struct AppState {
    LaunchRequest launch;
    JobProgress progress;
    SettingsRecord settings;
    SettingsStore store;
    WindowHandle mainWindow = kNoWindow;
    int settingsPage = 1;  // the settings navigator's page
    DialogOpener openSplit;
    DialogOpener openJoin;
    // The folder that holds Help.html and the images.
    std::string dataDir;
    // The maker's home page, fixed when the program is built.
    std::string homePage;
    // The files the dialogs look at, and the installation's fallback key.
    FileSystem* files = nullptr;
    FallbackKey fallbackKey;
    // The owner of the job that runs or ran last; it lives until the next
    // job starts, since a worker may outlive its dialog.
    std::unique_ptr<UiJobOwner> jobOwner;
    // The desktop's last choices and where they are kept (empty: nowhere,
    // as in most tests); each job dialog reads them as it opens and keeps
    // them as its job starts.
    std::string choicesPath;
    DeskChoices choices;
    // Shown each job's request as it is admitted, before the worker starts;
    // the program leaves it empty, the tests read what a dialog asked for.
    std::function<void(const JobRequest&)> requestAdmitted;
    // The main menu's check of a set, while it runs and until its report is
    // shown; it ends before the program does.
    std::shared_ptr<SetVerification> verification;
    // The user closed the main window during a job: end once the job has.
    bool quitWhenJobEnds = false;
    // Dialogs and message boxes that the main window has open in front of
    // it; while there is one, the main window opens no other.
    int modalDepth = 0;
};

}  // namespace cleavix
