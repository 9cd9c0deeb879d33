#pragma once
// Starting a split or join from its dialog: one job at a time, on the job's
// own copies of its request and the settings; and stopping it.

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
// still open. A job that was stopped closes its dialog after `ended`.
JobStart StartDialogJob(WindowSystem& ui, AppState& app, WindowHandle dialog, JobChoices& choices,
                        int statusControl, std::function<void(int result)> ended);

// Whether the job started from `dialog` still runs.
bool DialogJobRuns(const AppState& app, WindowHandle dialog);

// The dialog's Cancel: with its job running it stops the job, which then
// says what it left and closes the dialog; otherwise the dialog closes at
// once.
void CancelDialog(WindowSystem& ui, AppState& app, WindowHandle dialog, int statusControl);

// The dialog frame's close button: Cancel, asked about first while the
// job runs. Always false: the dialog ends itself.
bool DialogFrameClose(WindowSystem& ui, AppState& app, WindowHandle dialog, int statusControl);

// What the main window does when the user closes it: during a job it offers
// to stop the job, and ends the program once the job has stopped.
bool MainWindowMayClose(WindowSystem& ui, AppState& app);

}  // namespace cleavix
