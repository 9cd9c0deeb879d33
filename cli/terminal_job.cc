#include "terminal_job.h"

#include <optional>

#include "args.h"
#include "interruption.h"
#include "progress_bar.h"

namespace cleavix::cli {

TerminalJobEnd RunTerminalJob(JobChoices& choices, const JobSurroundings& with,
                              const TerminalJob& terminal) {
    CliJobOwner owner(terminal.console, terminal.notices, terminal.quiet);
    // Made only once the questions before the start are over: Ctrl+C and
    // the like then stop the job, which takes away what it made, and the
    // bar never runs under a prompt.
    std::optional<InterruptionWatch> interruptions;
    std::optional<ProgressBar> bar;
    JobConversation talk;
    talk.ask = [&](std::string_view question) { return terminal.notices.AskUser(question); };
    talk.admit = [&](const JobRequest& request) -> JobOwner* {
        if (terminal.mayStart && !terminal.mayStart(request)) return nullptr;
        interruptions.emplace(with.progress->cancelled);
        // The job runs on its own thread, as under the dialogs; this one
        // draws the bar until the job reports its end.
        bar.emplace(terminal.console, *with.progress, !terminal.quiet);
        if (!terminal.status.empty()) owner.ShowStatus(terminal.status);
        return &owner;
    };
    TerminalJobEnd end;
    end.start = StartJob(choices, with, talk).status;
    if (end.start == JobStartStatus::kSizeDeclined && !terminal.notices.CanAsk())
        terminal.console.Message(kFloppySizeWithoutTerminal);
    if (end.start == JobStartStatus::kStarted) {
        end.result = owner.WaitForEnd();
        end.joinedName = owner.joinedName();
    }
    if (bar) bar->Stop(end.result == 0);
    if (interruptions) end.signal = interruptions->Signal();
    return end;
}

int JobExitStatus(int result, int signal) {
    if (result != 0 && signal != 0) return InterruptedExitStatus(signal);
    return result == 0 ? kExitSuccess : kExitJobFailed;
}

}  // namespace cleavix::cli
