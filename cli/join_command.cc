#include "join_command.h"

#include <cerrno>
#include <cstdio>
#include <memory>

#include "args.h"
#include "common/failure_detail.h"
#include "common/path_helpers.h"
#include "engine/set_reader.h"
#include "job_setup.h"
#include "job_summary.h"
#include "joined_stream.h"
#include "password_input.h"
#include "platform/posix_file_system.h"
#include "platform/terminal_io.h"
#include "terminal_job.h"
#include "terminal_notices.h"
#include "verify_command.h"
#include "workers/set_preview.h"
#include "workers/worker_texts.h"

namespace cleavix::cli {
namespace {

// What the options ask that the world may refuse before anything starts:
// a terminal as the stream's end, an output folder that is none, a
// password for a set that has none. 0, or 1 after saying why.
int CheckJoinOptions(const CliOptions& options, Console& console, FileSystem& files) {
    if (options.toStdout && IsTerminal(kStandardOutput)) {
        console.Message(
            "cleavix-cli: --stdout will not write the joined data to a terminal; redirect it to a "
            "file or a pipe");
        return 1;
    }
    if (options.outputDir && !files.Stat(*options.outputDir).isDirectory) {
        console.Message("cleavix-cli: --output-dir: " + *options.outputDir + " is not a folder");
        return 1;
    }
    if (IsNumberedPartSet(options.file) && options.Encrypted()) {
        console.Message("cleavix-cli: " + options.file +
                        " is a set of numbered parts, which have no password");
        return 1;
    }
    return 0;
}

// An encrypted set with no password option and no settings key in force,
// which a set split with an empty password joins with the installation's
// key.
bool PasswordMissing(const CliOptions& options, const SettingsRecord& settings, FileSystem& files) {
    if (options.Encrypted() || SwitchIsOn(settings.keyEnabled)) return false;
    const SetPreview preview = PreviewSet(files, options.file, options.fromMedia);
    // A set file that cannot be read is the join's to report.
    return preview.status == SetReadStatus::kRead && !preview.noPassword;
}

// A set stored as an age file, joined with no password and without
// --keep-encrypted.
bool AgePasswordMissing(const CliOptions& options, FileSystem& files) {
    if (options.Encrypted() || options.keepEncrypted) return false;
    return PreviewSet(files, options.file, options.fromMedia).ageStream;
}

// --verify-first: every piece read and checked before the first byte of
// the join goes out. 0 when the set joins whole; else, after its report,
// the status of a verify.
int VerifyBeforeJoin(const CliOptions& options, const std::string& password,
                     const SettingsRecord& settings, Console& console, FileSystem& files) {
    std::optional<std::string> key;
    if (SettleVerifyKey(options, password, settings, console, files, key) != 0)
        return kExitJobFailed;
    std::optional<std::string> typed;
    if (options.Encrypted() && !options.keepEncrypted) typed = password;
    const VerifyReport report = VerifySet(files, options.file, key, typed);
    if (key) WipePassword(*key);
    if (typed) WipePassword(*typed);
    if (report.JoinsWhole()) return 0;
    auto hold = console.Hold();
    // Standard output may be the stream: the report goes to standard error.
    PrintVerifyReport(stderr, report, options.file);
    return VerifyExitStatus(report);
}

// The set as it lies before the join, which may delete it: its pieces, and
// which of them the check finds missing or damaged.
JobSummary SummarizeBeforeJoin(const CliOptions& options, FileSystem& files,
                               std::vector<std::string>& damaged) {
    JobSummary summary = SummarizeSet(files, SetFolder(options.file));
    summary.command = "join";
    const VerifyReport report = VerifySet(files, options.file, std::nullopt);
    for (const PieceProblem& p : report.problems) damaged.push_back(p.name);
    const SetFileRead set = ReadSetFile(files, options.file);
    if (set.status == SetReadStatus::kRead) summary.joined.name = set.record.fileName;
    return summary;
}

}  // namespace

int RunJoinCommand(const CliOptions& options, Console& console, std::FILE* out) {
    // A prompt's wait for its line looks out for an interruption between
    // reads, which a buffer holding lines unseen would defeat. Set before
    // anything reads standard input.
    std::setvbuf(stdin, nullptr, _IONBF, 0);
    PosixFileSystem files;
    if (CheckJoinOptions(options, console, files) != 0) return kExitUsage;
    SettingsRecord settings;
    if (LoadCliSettings(console, files, settings) != 0) return kExitJobFailed;
    JobProgress progress;
    TerminalNotices notices(console, stdin, JobAnswerPolicy(options, options.deletePieces),
                            &progress.cancelled);

    std::string password;
    WipeOnExit wipePassword(password);
    if (ObtainPassword(options, /*confirm=*/false, console, password) != 0) return kExitUsage;
    if (options.verifyFirst) {
        const int verified = VerifyBeforeJoin(options, password, settings, console, files);
        if (verified != 0) return verified;
    }

    // The request as the join dialog fills it at its start.
    JobChoices choices;
    choices.kind = JobKind::kJoin;
    choices.setFile = options.file;
    choices.password = password;
    if (options.outputDir) choices.outputDir = *options.outputDir;
    choices.piecesOnMedia = options.fromMedia;
    choices.keepEncrypted = options.keepEncrypted;
    // Standard output as the joined file, through a handle of its own
    // (standard output itself is left open for CloseOutput). A signal stops
    // a write that waits for a reader who has stopped reading.
    std::unique_ptr<WritableFile> stream;
    if (options.toStdout) {
        stream = OpenJoinedStream(progress.cancelled);
        if (!stream) {
            console.Message("cleavix-cli: standard output: " + DescribeError(errno));
            return kExitJobFailed;
        }
        choices.joinedSink = stream.get();
    }
    // A list of the set needs it read before the join may delete it.
    const bool summarize = (options.verbose || options.json) && !options.fromMedia;
    std::vector<std::string> damaged;
    JobSummary summary;
    if (summarize) summary = SummarizeBeforeJoin(options, files, damaged);
    const JobSurroundings with{settings, LoadInstalledFallbackKey(files), &files, &progress};
    const TerminalJobEnd end =
        RunTerminalJob(choices, with, {console, notices, options.quiet, kStatusJoining, {}});
    int result = end.result;
    if (stream && !stream->Close().ok() && result == 0) result = 1;
    // The set wanted a password that was not given: how to give one.
    if (result != 0 && end.signal == 0 && PasswordMissing(options, settings, files))
        console.Message(kPasswordHint);
    if (result != 0 && end.signal == 0 && AgePasswordMissing(options, files))
        console.Message(kAgePasswordHint);
    int status = JobExitStatus(result, end.signal);
    // A failed join says whether the set itself is damaged, and whether its
    // volumes could mend it; the media of a set on several are gone.
    if (status == kExitJobFailed && !options.fromMedia) {
        const int damage = VerifyExitStatus(VerifySet(files, options.file, std::nullopt));
        if (damage == kExitRebuildable || damage == kExitNotRebuildable) status = damage;
    }
    if (summarize) {
        if (result == 0) {
            summary.rebuilt = damaged;
            // The set names what it stores; an age set's join names the
            // file it deciphered.
            if (!end.joinedName.empty()) summary.joined.name = end.joinedName;
            const std::string folder = options.outputDir ? *options.outputDir : summary.folder;
            const FileInfo info = files.Stat(folder + summary.joined.name);
            if (!summary.joined.name.empty() && info.exists() && info.isRegular)
                summary.joined.size = info.size;
        }
        if (options.toStdout) summary.joined = SummaryFile{};
        auto hold = console.Hold();
        if (options.verbose && result == 0) PrintSummaryLines(stderr, summary);
        if (options.json) PrintSummaryJson(out, summary, status);
    }
    return status;
}

}  // namespace cleavix::cli
