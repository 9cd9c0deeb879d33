#include "cli/split_command.h"

#include <cstdio>

#include "cli/job_setup.h"
#include "cli/job_texts.h"
#include "cli/password_input.h"
#include "cli/progress_bar.h"
#include "cli/terminal_notices.h"
#include "common/job_state.h"
#include "common/notices.h"
#include "common/path_helpers.h"
#include "engine/split.h"
#include "platform/posix_file_system.h"
#include "workers/worker_texts.h"

namespace cleavix::cli {
namespace {

// The job record as the split dialog fills it at its start.
JobState SplitJob(const CliOptions& options, std::int64_t sizeKB, const std::string& password) {
    JobState job;
    job.workDir = FolderOf(options.file);
    job.targetName = BaseName(options.file);
    job.noPassword = options.Encrypted() ? 0 : 1;
    job.keyText = options.Encrypted() ? password : "nothing";
    job.numberedNames = options.scrambleSeed ? 0 : 1;
    job.nameSeed = options.scrambleSeed ? *options.scrambleSeed : "nothing";
    job.destination = options.floppy ? 1 : 0;
    job.pieceSize = sizeKB * 1000;
    return job;
}

}  // namespace

int RunSplitCommand(const CliOptions& options, Console& console) {
    SettingsRecord settings;
    if (LoadCliSettings(console, settings) != 0) return 1;
    TerminalNotices notices(console, stdin, JobAnswerPolicy(options, options.makeBatch));

    std::string password;
    WipeOnExit wipePassword(password);
    if (ObtainPassword(options, /*confirm=*/true, console, password) != 0) return 2;
    std::int64_t sizeKB = *options.sizeKB;
    if (options.floppy && sizeKB > kFloppyMaxKB) {
        if (!notices.AskUser(kFloppySizeQuestion)) return 1;
        sizeKB = kFloppyMaxKB;
    }

    PosixFileSystem files;
    // A folder opens for reading but yields no data; splitting it would
    // leave one empty piece and report success.
    const FileInfo source = files.Stat(options.file);
    if (source.isDirectory) {
        ShowError(notices, settings, kCannotOpenSource);
        ShowError(notices, settings, kSplitFailed);
        return 1;
    }

    JobState job = SplitJob(options, sizeKB, password);
    WipeOnExit wipeKey(job.keyText);

    JobProgress progress;
    progress.totalBytes = source.size;
    int result;
    {
        ProgressBar bar(console, progress, !options.quiet);
        result = RunSplit(/* context */ job, settings, notices, progress, files);
    }
    if (result != 0) {
        ShowError(notices, settings, kSplitFailed);
        return 1;
    }
    return 0;
}

}  // namespace cleavix::cli
