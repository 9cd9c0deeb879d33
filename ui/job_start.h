#pragma once
// Starting a split or join from its dialog: one job at a time, on the job's
// own copies of its request and the settings.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ui/app_state.h"
#include "workers/job_door.h"

namespace cleavix {

// Starts the job of `choices` through the workers' door, asking its
// questions over `dialog`, unless a job still runs (then it says so over
// `dialog`). The bar measures against app.progress; `ended` runs on the
// user-interface thread once the job is over, whether or not the dialog is
// still open.
JobStart StartDialogJob(WindowSystem& ui, AppState& app, WindowHandle dialog, JobChoices& choices,
                        int statusControl, std::function<void(int result)> ended);

// What the main window does when the user closes it: during a job it asks
// first, and ends the program only once the job has ended.
bool MainWindowMayClose(WindowSystem& ui, AppState& app);

}  // namespace cleavix
