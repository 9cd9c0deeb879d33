#include "verify_command.h"

#include <cstdio>
#include <optional>
#include <string>

#include "args.h"
#include "job_setup.h"
#include "job_summary.h"
#include "password_input.h"
#include "platform/posix_file_system.h"
#include "terminal_notices.h"
#include "workers/set_check.h"

namespace cleavix::cli {
namespace {

const char* FaultText(PieceFault fault) {
    switch (fault) {
        case PieceFault::kMissing:
            return "missing";
        case PieceFault::kWrongSize:
            return "wrong size";
        case PieceFault::kDigestMismatch:
            return "does not match its checksum";
        case PieceFault::kUnreadable:
            return "not a regular file, or unreadable";
        case PieceFault::kAgeDamaged:
            return "the age header or a chunk starting here does not open";
    }
    return "damaged";
}

std::string PasswordLine(PasswordState state) {
    switch (state) {
        case PasswordState::kNotEncrypted:
            return {};
        case PasswordState::kNotGiven:
            return "password: not checked (give --password-file or --ask-password)";
        case PasswordState::kMatches:
            return "password: matches";
        case PasswordState::kWrong:
            return "password: wrong";
        case PasswordState::kNoCheck:
            return std::string("password: cannot be checked without ") + kChecksumFileName;
        case PasswordState::kCannotCompute:
            return "password: the check could not run (not enough memory)";
    }
    return {};
}

std::string Plural(std::int64_t n, const char* what) {
    return std::to_string(n) + " " + what + (n == 1 ? "" : "s");
}

const char* FaultWord(PieceFault fault) {
    switch (fault) {
        case PieceFault::kMissing:
            return "missing";
        case PieceFault::kWrongSize:
            return "wrong-size";
        case PieceFault::kDigestMismatch:
            return "digest-mismatch";
        case PieceFault::kUnreadable:
            return "unreadable";
        case PieceFault::kAgeDamaged:
            return "age-damaged";
    }
    return "damaged";
}

const char* ChecksumWord(ChecksumState state) {
    switch (state) {
        case ChecksumState::kChecked:
            return "checked";
        case ChecksumState::kAbsent:
            return "absent";
        case ChecksumState::kDamaged:
            return "damaged";
        case ChecksumState::kOtherSet:
            return "other-set";
        case ChecksumState::kStale:
            return "stale";
    }
    return "damaged";
}

const char* PasswordWord(PasswordState state) {
    switch (state) {
        case PasswordState::kNotEncrypted:
            return "not-encrypted";
        case PasswordState::kNotGiven:
            return "not-given";
        case PasswordState::kMatches:
            return "matches";
        case PasswordState::kWrong:
            return "wrong";
        case PasswordState::kNoCheck:
            return "no-check";
        case PasswordState::kCannotCompute:
            return "cannot-compute";
    }
    return "not-given";
}

}  // namespace

void PrintVerifyJson(std::FILE* out, const VerifyReport& report, const std::string& setFile,
                     const JobSummary& set, int exitStatus) {
    std::string text = "{\"command\":\"verify\",\"status\":" + std::to_string(exitStatus);
    text += ",\"set_file\":" + JsonString(setFile);
    text += ",\"set_file_read\":";
    text += report.setFileRead ? "true" : "false";
    text += ",\"whole\":";
    text += report.JoinsWhole() ? "true" : "false";
    text += ",\"checksum\":\"";
    text += ChecksumWord(report.checksum);
    text += "\",\"password\":\"";
    text += PasswordWord(report.password);
    text += "\",\"piece_count\":" + std::to_string(report.pieces);
    text += ",\"problems\":[";
    for (std::size_t i = 0; i < report.problems.size(); ++i) {
        const PieceProblem& p = report.problems[i];
        if (i > 0) text += ',';
        text += "{\"number\":" + std::to_string(p.number) + ",\"name\":" + JsonString(p.name);
        text += ",\"fault\":\"";
        text += FaultWord(p.fault);
        text += "\"}";
    }
    text += "],\"recovery\":{\"volumes\":" + std::to_string(report.recoveryVolumes);
    text += ",\"intact\":" + std::to_string(report.intactVolumes);
    text += ",\"short\":" + std::to_string(report.VolumesShort()) + "}";
    text += ",\"age_stream\":";
    text += report.ageStream ? "true" : "false";
    text += ",\"set\":";
    text += JobSummaryJson(set, exitStatus);
    text += "}\n";
    std::fputs(text.c_str(), out);
}

void PrintVerifyReport(std::FILE* out, const VerifyReport& report, const std::string& setFile) {
    if (!report.setFileRead) {
        std::fprintf(out, "%s: the set file cannot be read\n", setFile.c_str());
        return;
    }
    for (const PieceProblem& p : report.problems) {
        std::fprintf(out, "%s: %s\n", p.name.c_str(), FaultText(p.fault));
    }
    switch (report.checksum) {
        case ChecksumState::kDamaged:
            if (report.checksumLine > 0) {
                std::fprintf(out, "%s: damaged (line %lld)\n", report.checksumFile.c_str(),
                             static_cast<long long>(report.checksumLine));
            } else {
                std::fprintf(out, "%s: damaged\n", report.checksumFile.c_str());
            }
            break;
        case ChecksumState::kOtherSet:
            std::fprintf(out, "%s: not this set's\n", report.checksumFile.c_str());
            break;
        case ChecksumState::kStale:
            std::fprintf(out, "%s: belongs to another set; ignored\n", report.checksumFile.c_str());
            break;
        case ChecksumState::kChecked:
        case ChecksumState::kAbsent:
            break;
    }
    // A damaged checksum file has nothing to say of the password.
    const bool usable = report.checksum == ChecksumState::kChecked ||
                        report.checksum == ChecksumState::kAbsent ||
                        report.checksum == ChecksumState::kStale;
    const std::string password = usable ? PasswordLine(report.password) : std::string();
    if (!password.empty()) std::fprintf(out, "%s\n", password.c_str());
    if (report.mayGoOn)
        std::fprintf(out, "%s: may be missing: the last piece is as large as the others\n",
                     report.nextPiece.c_str());
    if (report.recoveryVolumes > 0 && usable) {
        std::string line = "recovery: " + std::to_string(report.intactVolumes) + " of " +
                           Plural(report.recoveryVolumes, "volume") + " intact";
        if (!report.problems.empty()) {
            line += report.VolumesShort() == 0
                        ? ", enough to rebuild the missing and damaged pieces"
                        : ", " + std::to_string(report.VolumesShort()) +
                              " more would be needed to rebuild them";
        }
        std::fprintf(out, "%s\n", line.c_str());
    }
    const std::string how = report.checksum == ChecksumState::kChecked
                                ? "checked against " + report.checksumFile
                            : report.checksum == ChecksumState::kAbsent
                                ? "by their sizes (no " + report.checksumFile + ")"
                            : report.checksum == ChecksumState::kStale ? "by their sizes"
                                                                       : std::string("not checked");
    const auto bad = static_cast<std::int64_t>(report.problems.size());
    std::fprintf(out, "%s: %s, %s: %s\n", setFile.c_str(), Plural(report.pieces, "piece").c_str(),
                 how.c_str(),
                 report.JoinsWhole()
                     ? "the set joins whole"
                     : (bad > 0 ? Plural(bad, "piece") + " missing or damaged" : "it does not join")
                           .c_str());
}

int VerifyExitStatus(const VerifyReport& report) {
    switch (ConditionOf(report)) {
        case SetCondition::kWhole:
            return kExitSuccess;
        case SetCondition::kRebuildable:
            return kExitRebuildable;
        case SetCondition::kNotRebuildable:
            return kExitNotRebuildable;
        case SetCondition::kNotJoinable:
        case SetCondition::kSetUnreadable:
            break;
    }
    return kExitJobFailed;
}

int SettleVerifyKey(const CliOptions& options, const std::string& password,
                    const SettingsRecord& settings, Console& console, FileSystem& files,
                    std::optional<std::string>& key) {
    if (options.Encrypted()) {
        TerminalNotices notices(console, stdin, JobAnswerPolicy(options, std::nullopt));
        const FallbackKey fallback = LoadInstalledFallbackKey(files);
        std::string settled;
        const Status settledKey =
            SettleSetKey(password, settings, notices, files, fallback, settled);
        if (!settledKey.ok()) {
            RaiseStatus(notices, settings, settledKey);
            return 1;
        }
        key = std::move(settled);
    }
    return 0;
}

int RunVerifyCommand(const CliOptions& options, Console& console, std::FILE* out) {
    PosixFileSystem files;
    SettingsRecord settings;
    if (LoadCliSettings(console, files, settings) != 0) return kExitJobFailed;
    std::string password;
    WipeOnExit wipePassword(password);
    if (ObtainPassword(options, /*confirm=*/false, console, password) != 0) return kExitUsage;

    // The key as a join would settle it: the settings key when in force,
    // the fallback key for an empty password.
    std::optional<std::string> key;
    if (SettleVerifyKey(options, password, settings, console, files, key) != 0)
        return kExitJobFailed;
    std::optional<std::string> typed;
    if (options.Encrypted()) typed = password;
    const VerifyReport report = VerifySet(files, options.file, key, typed);
    if (key) WipePassword(*key);
    if (typed) WipePassword(*typed);
    const int status = VerifyExitStatus(report);
    if (options.json) {
        JobSummary set = SummarizeSet(files, SetFolder(options.file));
        set.command = "verify";
        PrintVerifyJson(out, report, options.file, set, status);
    } else {
        PrintVerifyReport(out, report, options.file);
    }
    return status;
}

}  // namespace cleavix::cli
