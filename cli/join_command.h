#pragma once
// `cleavix-cli join`: the pieces of a set back into the file.

#include <cstdio>

#include "cli_options.h"
#include "console.h"

namespace cleavix::cli {

// Returns the exit status: 0, 1 when the job failed, 2 when its input did.
// `out` is the tool's standard output, for --json.
[[nodiscard]] int RunJoinCommand(const CliOptions& options, Console& console, std::FILE* out);

}  // namespace cleavix::cli
