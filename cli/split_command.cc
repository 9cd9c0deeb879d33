#include "split_command.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <optional>

#include "args.h"
#include "cli_job_owner.h"
#include "common/notices.h"
#include "engine/messages.h"
#include "engine/shell_script.h"
#include "engine/stored_size.h"
#include "job_setup.h"
#include "job_summary.h"
#include "password_input.h"
#include "platform/posix_file_system.h"
#include "standard_input_source.h"
#include "terminal_job.h"
#include "terminal_notices.h"
#include "workers/worker_texts.h"

namespace cleavix::cli {

int RunSplitCommand(const CliOptions& options, Console& console, std::FILE* out) {
    PosixFileSystem files;
    return RunSplitCommand(options, console, files, out);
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

// What the split of a regular FILE cuts: its bytes as stored; -1 for any
// other FILE, whose size is not known here.
std::int64_t StoredSizeOf(FileSystem& files, const std::string& file, const JobChoices& choices,
                          const SettingsRecord& settings) {
    const FileInfo source = files.Stat(file);
    if (!source.exists() || !source.isRegular) return -1;
    JobRequest request;
    request.noPassword = choices.noPassword;
    request.cipher = choices.cipher;
    request.ageWorkFactor = choices.ageWorkFactor;
    request.keyText = choices.password;
    WipeOnExit wipePassword(request.keyText);
    return StoredSplitSize(request, settings, source.size);
}

}  // namespace

std::int64_t PieceBytesForParts(std::int64_t fileBytes, std::int64_t parts) {
    // A file emptier than its parts still needs a size the split takes.
    if (fileBytes <= 0) return 1;
    return fileBytes / parts + (fileBytes % parts == 0 ? 0 : 1);
}

int RunSplitCommand(const CliOptions& options, Console& console, FileSystem& files,
                    std::FILE* out) {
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
        settings.compressAlways = *options.compress ? Switch::kOn : Switch::kOff;
    } else if (!settingsFound) {
        settings.compressAlways = Switch::kOff;
    }
    if (options.floppyDir) {
        if (!files.Stat(*options.floppyDir).isDirectory) {
            console.Message("cleavix-cli: --floppy=DIR names no folder: '" + *options.floppyDir +
                            "'");
            return kExitUsage;
        }
        settings.floppyRoot = *options.floppyDir;
    }
    std::int64_t pieceBytes = options.pieceBytes.value_or(0);
    if (options.parts) {
        if (SwitchIsOn(settings.compressAlways)) {
            console.Message(
                "cleavix-cli: --parts cuts a single FILE as it is, and compressAlways packs it "
                "first; give --no-compress");
            return kExitUsage;
        }
        // A regular FILE's piece size waits for the password, which decides
        // what is cut; a FILE that is not there is the job's to report.
        const FileInfo source = files.Stat(options.file);
        if (source.isDirectory) {
            console.Message(
                "cleavix-cli: --parts cuts a single FILE as it is, and a folder is packed "
                "first (an archive's size is known only once it is packed); give --size: '" +
                options.file + "'");
            return kExitUsage;
        } else if (source.exists() && !source.isRegular) {
            console.Message("cleavix-cli: --parts needs the size of a regular file: '" +
                            options.file + "'");
            return kExitUsage;
        }
    }
    JobProgress progress;
    // Standard input that holds the data holds no answers.
    AnswerPolicy policy = JobAnswerPolicy(options, options.makeBatch);
    if (piped) policy.canAsk = false;
    TerminalNotices notices(console, stdin, policy, &progress.cancelled);

    std::string password;
    WipeOnExit wipePassword(password);
    if (ObtainPassword(options, /*confirm=*/true, console, password) != 0) return kExitUsage;
    // The settings key and an empty password take the keystream whatever
    // the cipher, and cat cannot undo that.
    if (options.script && options.Encrypted() &&
        (SwitchIsOn(settings.keyEnabled) || password.empty())) {
        console.Message(std::string("cleavix-cli: --script joins with cat, which cannot undo the "
                                    "keystream that ") +
                        (password.empty() ? "an empty password" : "the settings key (keyEnabled)") +
                        " takes");
        return kExitUsage;
    }

    // The job as the split dialog makes it at its start, from the same choices.
    JobChoices choices;
    choices.destination = options.floppy ? Destination::kFloppyRoot : Destination::kWorkDir;
    choices.noPassword = !options.Encrypted();
    choices.password = password;
    choices.cipher = options.cipher.value_or(Cipher::kAge);
    if (options.workFactor) choices.ageWorkFactor = *options.workFactor;
    // The pieces cut the file as stored: the age stream sealed from it is
    // longer than the file, by its head and a tag for each chunk.
    const std::int64_t storedBytes =
        piped ? -1 : StoredSizeOf(files, options.file, choices, settings);
    if (options.parts) {
        pieceBytes = storedBytes >= 0 ? PieceBytesForParts(storedBytes, *options.parts) : 1;
    }
    choices.pieceSize = pieceBytes;
    // More volumes than pieces holding data would mend nothing more: said
    // before anything is written, where the pieces are known (one file cut
    // as it is; an archive's size comes only with it).
    if (!options.recovery.percent && options.recovery.value > 0 && pieceBytes > 0 &&
        storedBytes >= 0 && options.files.size() <= 1 && !SwitchIsOn(settings.compressAlways)) {
        const std::int64_t pieces = std::max<std::int64_t>(
            1, storedBytes / pieceBytes + (storedBytes % pieceBytes == 0 ? 0 : 1));
        if (options.recovery.value > pieces) {
            console.Message("cleavix-cli: --recovery " + std::to_string(options.recovery.value) +
                            " asks for more volumes than the " + std::to_string(pieces) +
                            " pieces of '" + options.file + "'");
            return kExitUsage;
        }
    }
    choices.numberedNames = !options.scrambleSeed;
    choices.seed = options.scrambleSeed.value_or("");
    // Data from a pipe are known by the name given for them, in the
    // current folder unless they go elsewhere.
    choices.files = piped ? std::vector<std::string>{AbsoluteFolder(".") + *options.name}
                          : ChosenFilePaths(options.files);
    choices.writeChecksum = !options.noChecksum;
    choices.writeShellScript = options.script;
    choices.recovery = options.recovery;
    if (outputDir) choices.outputDir = *outputDir;
    StandardInputSource standardInput(progress.cancelled);
    if (piped) choices.sourceStream = &standardInput;

    // Found before the pieces are written rather than after them. A folder
    // among the sources is packed with its tree by the archive step.
    std::string setFolder;
    auto checkBeforeStart = [&](const JobRequest& request) {
        setFolder = request.outputDir.empty() ? request.workDir : request.outputDir;
        if (options.script && files.Lstat(setFolder + kShellScriptFileName).exists()) {
            ShowError(notices, settings, kMsgCannotCreate,
                      FailureDetail{setFolder + kShellScriptFileName, EEXIST});
            ShowError(notices, settings, kSplitFailed);
            return false;
        }
        return true;
    };
    const JobSurroundings with{settings, LoadInstalledFallbackKey(files), &files, &progress};
    const TerminalJobEnd end =
        RunTerminalJob(choices, with, {console, notices, options.quiet, {}, checkBeforeStart});
    const int status = JobExitStatus(end.result, end.signal);
    // The pieces of a floppy split are on the disks taken out.
    if (!options.floppy && (options.verbose || options.json)) {
        JobSummary summary;
        if (end.result == 0) summary = SummarizeSet(files, setFolder);
        summary.command = "split";
        summary.folder = setFolder;
        auto hold = console.Hold();
        if (options.verbose) PrintSummaryLines(stderr, summary);
        if (options.json) PrintSummaryJson(out, summary, status);
    }
    return status;
}

}  // namespace cleavix::cli
