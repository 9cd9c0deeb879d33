#pragma once
// `cleavix-cli split`: one file into pieces beside it or onto the floppy root.

#include <cstdint>
#include <cstdio>

#include "cli_options.h"
#include "console.h"
#include "platform/file_system.h"

namespace cleavix::cli {

// Returns the exit status: 0, 1 when the job failed, 2 when its input did.
// `out` is the tool's standard output, for --json.
[[nodiscard]] int RunSplitCommand(const CliOptions& options, Console& console,
                                  std::FILE* out = stdout);
// The same on `files` instead of the real file system.
[[nodiscard]] int RunSplitCommand(const CliOptions& options, Console& console, FileSystem& files,
                                  std::FILE* out = stdout);

// The piece size of --parts N for a file of `fileBytes`: ceil(fileBytes / N),
// at least 1.
std::int64_t PieceBytesForParts(std::int64_t fileBytes, std::int64_t parts);

}  // namespace cleavix::cli
