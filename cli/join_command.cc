#include "cli/join_command.h"

#include <cstdio>

#include "cli/job_setup.h"
#include "cli/job_texts.h"
#include "cli/password_input.h"
#include "cli/progress_bar.h"
#include "cli/terminal_notices.h"
#include "common/job_state.h"
#include "common/notices.h"
#include "engine/join.h"
#include "platform/posix_file_system.h"
#include "workers/worker_texts.h"

namespace cleavix::cli {

int RunJoinCommand(const CliOptions& options, Console& console) {
    SettingsRecord settings;
    if (LoadCliSettings(console, settings) != 0) return 1;
    TerminalNotices notices(console, stdin, JobAnswerPolicy(options, options.deletePieces));

    std::string password;
    WipeOnExit wipePassword(password);
    if (ObtainPassword(options, /*confirm=*/false, console, password) != 0) return 2;

    // The job record as the join dialog fills it at its start.
    JobState job;
    job.targetName = options.file;
    job.workDir = FolderOf(options.file);
    job.keyText = password;
    WipeOnExit wipeKey(job.keyText);

    PosixFileSystem files;
    JobProgress progress;
    progress.totalBytes = 0;
    int result;
    {
        ProgressBar bar(console, progress, !options.quiet);
        result = RunJoin(job, settings, notices, progress, files);
    }
    if (result != 0) {
        ShowError(notices, settings, kJoinFailed);
        return 1;
    }
    return 0;
}

}  // namespace cleavix::cli
