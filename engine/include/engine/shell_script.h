#pragma once
// The self-join script "auto.sh": the POSIX shell's counterpart of the
// batch, for a receiver on Linux or macOS with no copy of this program. It
// checks the pieces against the checksum file where a digest tool is
// there, and joins them in order with cat.

#include <cstdint>
#include <string>
#include <vector>

#include "common/status.h"

namespace cleavix {

struct EngineContext;

inline constexpr const char* kShellScriptFileName = "auto.sh";

// The script for `pieces` (in order) joined into `targetName` beside it.
// Every name is one single-quoted word, so no byte of a name is ever read
// by the shell as anything but that name.
std::string BuildShellScript(const std::vector<std::string>& pieces, const std::string& targetName);

// `text` as one word of the shell: in single quotes, each quote inside
// written as '\''.
std::string ShellQuoted(const std::string& text);

// Writes the script beside the set file when the request asks for it;
// `mode` is the set file's, given execute where it gives read.
[[nodiscard]] Status WriteShellScriptIfAsked(EngineContext& ctx, std::int64_t pieceCount,
                                             unsigned mode);

}  // namespace cleavix
