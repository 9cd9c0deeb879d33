#pragma once
// The command line of cleavix-cli, parsed by one table of options.

#include <string>
#include <string_view>
#include <vector>

#include "cli_options.h"

namespace cleavix::cli {

inline constexpr int kExitSuccess = 0;
inline constexpr int kExitJobFailed = 1;
inline constexpr int kExitUsage = 2;
// verify and join: pieces are missing or damaged, and the set's recovery
// volumes can make them again (3) or cannot (4).
inline constexpr int kExitRebuildable = 3;
inline constexpr int kExitNotRebuildable = 4;

struct ParseResult {
    bool ok = false;
    std::string error;  // why the command line was refused, when !ok
    CliOptions options;
};

// args excludes the program name.
[[nodiscard]] ParseResult ParseArgs(const std::vector<std::string_view>& args);

// The text of --help.
std::string UsageText();

}  // namespace cleavix::cli
