#include "split_command.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <optional>

#include "args.h"
#include "cli_job_owner.h"
#include "common/notices.h"
#include "engine/messages.h"
#include "interruption.h"
#include "job_setup.h"
#include "password_input.h"
#include "platform/posix_file_system.h"
#include "progress_bar.h"
#include "standard_input_source.h"
#include "terminal_notices.h"
#include "workers/split_job.h"
#include "workers/worker_texts.h"
#include "workers/workers.h"

namespace cleavix::cli {

int RunSplitCommand(const CliOptions& options, Console& console) {
    PosixFileSystem files;
    return RunSplitCommand(options, console, files);
}

namespace {

// A folder given on the command line, absolute and ending with '/'.
std::string AbsoluteFolder(const std::string& folder) {
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(folder, error);
    if (error) return folder;
    std::string path = absolute.lexically_normal().string();
    if (path.empty() || path.back() != '/') path.push_back('/');
    return path;
}

}  // namespace

int RunSplitCommand(const CliOptions& options, Console& console, FileSystem& files) {
    // A prompt's wait for its line looks out for an interruption between
    // reads, which a buffer holding lines unseen would defeat. Set before
    // anything reads standard input.
    std::setvbuf(stdin, nullptr, _IONBF, 0);
    const bool piped = options.FromStandardInput();
    std::optional<std::string> outputDir;
    if (options.outputDir) {
        if (!files.Stat(*options.outputDir).isDirectory) {
            console.Message("cleavix-cli: --output-dir names no folder: '" + *options.outputDir +
                            "'");
            return kExitUsage;
        }
        outputDir = AbsoluteFolder(*options.outputDir);
    }
    SettingsRecord settings;
    bool settingsFound = false;
    if (LoadCliSettings(console, files, settings, &settingsFound) != 0) return kExitJobFailed;
    // A single FILE is cut as it is unless asked otherwise, so that the
    // pieces put together with cat give the file back; a settings file's
    // compressAlways still holds, as in the desktop program.
    if (options.compress) {
        settings.compressAlways = *options.compress ? Switch::On : Switch::Off;
    } else if (!settingsFound) {
        settings.compressAlways = Switch::Off;
    }
    if (options.floppyDir) {
        if (!files.Stat(*options.floppyDir).isDirectory) {
            console.Message("cleavix-cli: --floppy=DIR names no folder: '" + *options.floppyDir +
                            "'");
            return kExitUsage;
        }
        settings.floppyRoot = *options.floppyDir;
    }
    JobProgress progress;
    // Standard input that holds the data holds no answers.
    AnswerPolicy policy = JobAnswerPolicy(options, options.makeBatch);
    if (piped) policy.canAsk = false;
    TerminalNotices notices(console, stdin, policy, &progress.cancelled);

    std::string password;
    WipeOnExit wipePassword(password);
    if (ObtainPassword(options, /*confirm=*/true, console, password) != 0) return kExitUsage;

    // The job as the split dialog makes it at its start, from the same choices.
    SplitChoices choices;
    choices.pieceSizeBytes = *options.pieceBytes;
    choices.destination = options.floppy ? Destination::FloppyRoot : Destination::WorkDir;
    choices.noPassword = !options.Encrypted();
    choices.password = password;
    WipeOnExit wipeChosenPassword(choices.password);
    choices.numberedNames = !options.scrambleSeed;
    choices.seed = options.scrambleSeed.value_or("");
    // Data from a pipe are known by the name given for them, in the
    // current folder unless they go elsewhere.
    choices.files = piped ? std::vector<std::string>{AbsoluteFolder(".") + *options.name}
                          : ChosenFilePaths(options.files);
    choices.writeChecksum = !options.noChecksum;
    choices.recovery = options.recovery;
    SplitJobPlan plan =
        PlanSplitJob(choices, [&](std::string_view question) { return notices.AskUser(question); });
    WipeOnExit wipeKey(plan.request.keyText);
    if (plan.setup == SplitSetup::SizeDeclined && !notices.CanAsk())
        console.Message(kFloppySizeWithoutTerminal);
    if (plan.setup != SplitSetup::Ready) return kExitJobFailed;
    if (outputDir) plan.request.outputDir = *outputDir;

    std::int64_t total = 0;
    for (const std::string& path : piped ? std::vector<std::string>{} : plan.request.files) {
        // A folder opens for reading but yields no data; splitting it would
        // leave one empty piece and report success.
        const FileInfo info = files.Stat(path);
        if (info.isDirectory) {
            // The status line that the job would have shown before it found
            // the folder, as it does before any other source it cannot open.
            const bool packs = plan.request.files.size() > 1 || SwitchIsOn(settings.compressAlways);
            if (!options.quiet) console.Message(packs ? kStatusCompressing : kStatusSplitting);
            ShowError(notices, settings, kMsgCannotOpen, FailureDetail{path, EISDIR});
            ShowError(notices, settings, kSplitFailed);
            return kExitJobFailed;
        }
        total += info.size;
    }
    // Unknown for a pipe: the bar shows the bytes without a percentage.
    progress.totalBytes = total;
    StandardInputSource standardInput(progress.cancelled);

    WorkerJob job;
    job.request = std::move(plan.request);
    WipeOnExit wipeJobKey(job.request.keyText);
    job.settings = settings;
    job.fallbackKey = LoadInstalledFallbackKey(files);
    job.progress = &progress;
    job.files = &files;
    if (piped) job.sourceStream = &standardInput;
    CliJobOwner owner(console, notices, options.quiet);
    job.owner = &owner;
    int result = 1;
    int signal = 0;
    {
        // Ctrl+C and the like stop the job, which takes its pieces away.
        InterruptionWatch interruptions(progress.cancelled);
        // The job runs on its own thread, as under the dialogs; this one
        // draws the bar until the job reports its end.
        ProgressBar bar(console, progress, !options.quiet);
        if (StartSplitWorker(job)) result = owner.WaitForEnd();
        bar.Stop(result == 0);
        signal = interruptions.Signal();
    }
    if (result != 0 && signal != 0) return InterruptedExitStatus(signal);
    return result == 0 ? kExitSuccess : kExitJobFailed;
}

}  // namespace cleavix::cli
