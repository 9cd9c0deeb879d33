#include "job_start.h"

#include "common/notices.h"
#include "message_boxes.h"
#include "split_texts.h"
#include "workers/job_runner.h"

namespace cleavix {
namespace {

constexpr std::string_view kCloseDuringJob =
    "分割・結合の作業中です。\n作業が終わるのを待ってから、Cleavixを終了しますか？";

}  // namespace

JobStart StartDialogJob(WindowSystem& ui, AppState& app, WindowHandle dialog, JobChoices& choices,
                        int statusControl, std::function<void(int result)> ended) {
    JobConversation talk;
    talk.ask = [&](std::string_view question) {
        return ui.MessageBox(dialog, kCaption, question, MessageButtons::YesNo) ==
               MessageAnswer::Yes;
    };
    talk.admit = [&](const JobRequest&) -> JobOwner* {
        auto onEnded = [&ui, &app, ended](int result) {
            if (ended) ended(result);
            if (app.quitWhenJobEnds) ui.Quit(0);
        };
        // No job runs now, so the last one's owner is no longer in use.
        app.jobOwner =
            std::make_unique<UiJobOwner>(ui, dialog, app.mainWindow, statusControl, onEnded);
        return app.jobOwner.get();
    };
    const JobSurroundings with{app.settings, app.fallbackKey, app.files, &app.progress};
    const JobStart start = StartJob(choices, with, talk);
    if (start.status == JobStartStatus::StillRunning) ShowMessage(ui, dialog, kJobStillRunning);
    return start;
}

bool MainWindowMayClose(WindowSystem& ui, AppState& app) {
    if (!JobIsRunning() || (app.jobOwner && app.jobOwner->Ended())) return true;
    if (ui.MessageBox(app.mainWindow, kCaption, kCloseDuringJob, MessageButtons::YesNo) ==
        MessageAnswer::Yes) {
        if (app.jobOwner && app.jobOwner->Ended()) return true;
        // The job is never cut short while it writes: the window goes when
        // the job has ended.
        app.quitWhenJobEnds = true;
    }
    return false;
}

}  // namespace cleavix
