#pragma once
// `cleavix-cli split`: one file into pieces beside it or onto the floppy root.

#include <cstdint>

#include "cli_options.h"
#include "console.h"
#include "platform/file_system.h"

namespace cleavix::cli {

// Returns the exit status: 0, 1 when the job failed, 2 when its input did.
[[nodiscard]] int RunSplitCommand(const CliOptions& options, Console& console);
// The same on `files` instead of the real file system.
[[nodiscard]] int RunSplitCommand(const CliOptions& options, Console& console, FileSystem& files);

// The piece size of --parts N for a file of `fileBytes`: ceil(fileBytes / N),
// at least 1.
std::int64_t PieceBytesForParts(std::int64_t fileBytes, std::int64_t parts);

}  // namespace cleavix::cli
