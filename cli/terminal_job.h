#pragma once
// A job run from the terminal: started through the workers' door, stopped by
// the user's signals, followed by the bar, waited for on the main thread.

#include <functional>
#include <string>
#include <string_view>

#include "cli_job_owner.h"
#include "console.h"
#include "terminal_notices.h"
#include "workers/job_door.h"

namespace cleavix::cli {

struct TerminalJob {
    Console& console;
    TerminalNotices& notices;
    bool quiet = false;
    // Shown as the job's stage just before it starts; empty: none.
    std::string_view status;
    // The tool's own checks of the finished request; false after saying
    // why, and nothing starts.
    std::function<bool(const JobRequest& request)> mayStart;
};

struct TerminalJobEnd {
    JobStartStatus start = JobStartStatus::kNotAdmitted;
    int result = 1;  // the job's: 0 success
    int signal = 0;  // the signal that stopped it, 0 for none
    // A join's file as it was named in the output folder.
    std::string joinedName;
};

TerminalJobEnd RunTerminalJob(JobChoices& choices, const JobSurroundings& with,
                              const TerminalJob& terminal);

// The tool's exit status for a job's `result`: a job that failed after a
// signal ends as a program that signal killed.
int JobExitStatus(int result, int signal);

}  // namespace cleavix::cli
