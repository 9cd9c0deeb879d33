#pragma once
// What a split and a join prepare alike before their engine runs: the
// settings, the password, and how the job's questions are answered.

#include <string>

#include "cli_options.h"
#include "common/fallback_key.h"
#include "common/settings_record.h"
#include "console.h"
#include "platform/file_system.h"
#include "terminal_notices.h"

namespace cleavix::cli {

// The settings the job runs with: the defaults, then the settings file when
// there is one. Returns 0, or 1 after the program's message when the file is
// there but cannot be read or closed, as the desktop program refuses to start.
// `fileFound` (when given) says whether the settings came from a file.
[[nodiscard]] int LoadCliSettings(Console& console, FileSystem& files, SettingsRecord& settings,
                                  bool* fileFound = nullptr);

// The password that the options name: from --password-file or from the
// terminal prompt (asked twice when `confirm`). Returns 0, or 1 after telling
// the console why. Without either option the password is empty.
[[nodiscard]] int ObtainPassword(const CliOptions& options, bool confirm, Console& console,
                                 std::string& password);

// The answer policy for the job's one question, whose answer option is `preset`.
AnswerPolicy JobAnswerPolicy(const CliOptions& options, std::optional<bool> preset);

// The installation's fallback key, from the configuration in the data folder
// beside the program. A key that cannot be loaded is reported by the job
// that needs it.
FallbackKey LoadInstalledFallbackKey(FileSystem& files);

}  // namespace cleavix::cli
