#pragma once
// `cleavix-cli settings [--set FIELD=VALUE ...]`: shows the six settings, or
// changes some and saves them, through the same load and save as the
// desktop program, so a terminal user needs no window to configure it.

#include <cstdio>
#include <string_view>
#include <vector>

#include "platform/file_system.h"

namespace cleavix::cli {

// `args` are the words after "settings"; the settings file is reached
// through `files`. The settings key, when its VALUE is "-", is the first
// line of `in`. Settings go to `out`, messages to `err`. Returns the exit
// status: 0, 1 when the file could not be read or written, 2 for a command
// line that cannot be taken.
[[nodiscard]] int RunSettingsCommand(const std::vector<std::string_view>& args, FileSystem& files,
                                     std::FILE* in, std::FILE* out, std::FILE* err);

}  // namespace cleavix::cli
