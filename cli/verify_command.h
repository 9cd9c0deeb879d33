#pragma once
// `cleavix-cli verify`: checks a set without joining it.

#include <cstdio>
#include <optional>
#include <string>

#include "cli_options.h"
#include "common/settings_record.h"
#include "console.h"
#include "platform/file_system.h"
#include "workers/set_check.h"

namespace cleavix::cli {

// Prints one line per piece that is missing or damaged and a summary on
// `out`, the tool's standard output. Returns VerifyExitStatus.
[[nodiscard]] int RunVerifyCommand(const CliOptions& options, Console& console, std::FILE* out);

// The key a join of an encrypted set would run with, into `key` (left
// empty without a password option). 1 after the message when it cannot
// be had.
[[nodiscard]] int SettleVerifyKey(const CliOptions& options, const std::string& password,
                                  const SettingsRecord& settings, Console& console,
                                  FileSystem& files, std::optional<std::string>& key);

// 0 when the set joins whole; 3 or 4 when pieces are missing or damaged
// (or the checksum file is), as its volumes can rebuild them or not; 1 when
// the set could not be judged (its set file unreadable, a wrong password).
[[nodiscard]] int VerifyExitStatus(const VerifyReport& report);

struct JobSummary;

// The report as one JSON document, with the set's files as a split's or a
// join's --json lists them.
void PrintVerifyJson(std::FILE* out, const VerifyReport& report, const std::string& setFile,
                     const JobSummary& set, int exitStatus);

// The report's lines: one per missing or damaged piece, then the summary.
void PrintVerifyReport(std::FILE* out, const VerifyReport& report, const std::string& setFile);

}  // namespace cleavix::cli
