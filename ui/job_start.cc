#include "job_start.h"

#include "common/notices.h"
#include "message_boxes.h"
#include "split_texts.h"
#include "workers/job_runner.h"

namespace cleavix {
namespace {

constexpr std::string_view kStopAndQuit =
    "分割・結合の作業中です。\n作業を中断して、Cleavixを終了しますか？";
constexpr std::string_view kStopQuestion = "実行中の作業を中断しますか？";
constexpr std::string_view kStopping = "中断しています・・・";

bool JobRuns(const AppState& app) {
    return JobIsRunning() && !(app.jobOwner && app.jobOwner->Ended());
}

}  // namespace

JobStart StartDialogJob(WindowSystem& ui, AppState& app, WindowHandle dialog, JobChoices& choices,
                        int statusControl, std::function<void(int result)> ended) {
    JobConversation talk;
    talk.ask = [&](std::string_view question) {
        return ui.MessageBox(dialog, kCaption, question, MessageButtons::kYesNo) ==
               MessageAnswer::kYes;
    };
    talk.admit = [&](const JobRequest& request) -> JobOwner* {
        if (app.requestAdmitted) app.requestAdmitted(request);
        auto onEnded = [&ui, &app, dialog, ended](int result) {
            if (ended) ended(result);
            // The user stopped the job: what it left has been told, and the
            // dialog has nothing more to do.
            if (app.progress.cancelled.load()) ui.EndDialog(dialog, 0);
            if (app.quitWhenJobEnds) ui.Quit(0);
        };
        // No job runs now, so the last one's owner is no longer in use.
        app.jobOwner = std::make_unique<UiJobOwner>(ui, dialog, app.mainWindow, statusControl,
                                                    &app.progress.cancelled, onEnded);
        return app.jobOwner.get();
    };
    const JobSurroundings with{app.settings, app.fallbackKey, app.files, &app.progress};
    const JobStart start = StartJob(choices, with, talk);
    if (start.status == JobStartStatus::kStillRunning) ShowMessage(ui, dialog, kJobStillRunning);
    return start;
}

bool DialogJobRuns(const AppState& app, WindowHandle dialog) {
    return JobRuns(app) && app.jobOwner && app.jobOwner->dialog() == dialog;
}

void CancelDialog(WindowSystem& ui, AppState& app, WindowHandle dialog, int statusControl) {
    if (!DialogJobRuns(app, dialog)) {
        ui.EndDialog(dialog, 0);
        return;
    }
    // The job looks at the flag between its blocks and at every prompt; its
    // end, which closes the dialog, comes on this thread.
    app.progress.cancelled.store(true);
    ui.SetText(dialog, statusControl, kStopping);
}

bool DialogFrameClose(WindowSystem& ui, AppState& app, WindowHandle dialog, int statusControl) {
    if (DialogJobRuns(app, dialog) &&
        ui.MessageBox(dialog, kCaption, kStopQuestion, MessageButtons::kYesNo) !=
            MessageAnswer::kYes) {
        return false;
    }
    CancelDialog(ui, app, dialog, statusControl);
    return false;
}

bool MainWindowMayClose(WindowSystem& ui, AppState& app) {
    if (!JobRuns(app)) return true;
    if (ui.MessageBox(app.mainWindow, kCaption, kStopAndQuit, MessageButtons::kYesNo) !=
        MessageAnswer::kYes) {
        return false;
    }
    if (!JobRuns(app)) return true;
    // The job removes what a split made before it ends; the program ends
    // with it.
    app.progress.cancelled.store(true);
    app.quitWhenJobEnds = true;
    return false;
}

}  // namespace cleavix
