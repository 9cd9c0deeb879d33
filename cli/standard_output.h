#pragma once
// Standard output, where --help, --version and the settings go. A command
// whose output never arrived did not do what it was asked, so the tool
// checks that it did before it exits.

#include <cstdio>

namespace cleavix::cli {

// A stream over the descriptor `fd` that keeps the reason of its first
// failed write: stdio keeps only that one failed, and the errno of a write
// made while a long text filled the buffer is gone by the time the tool
// exits. Closing the stream closes `fd`. Null when no stream can be made.
[[nodiscard]] std::FILE* OpenOutput(int fd);

// Hands what is buffered for `out` to the system and closes it. False, after
// "cleavix-cli: standard output: REASON" on `err`, when any write to it
// failed on the way; the reason is the first failure's when `out` came from
// OpenOutput.
[[nodiscard]] bool CloseOutput(std::FILE* out, std::FILE* err);

}  // namespace cleavix::cli
