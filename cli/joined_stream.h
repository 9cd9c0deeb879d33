#pragma once
// Standard output as the stream a join writes the joined data into. A
// reader at the other end of a pipe that stops reading must not keep the
// join from being stopped, so the join's writes there can give up.

#include <atomic>
#include <memory>

#include "platform/file_system.h"

namespace cleavix::cli {

// A handle of its own on standard output, for the joined data. On a pipe or
// FIFO it is a file description of its own, reopened through /proc and
// made non-blocking (the shell's description, which other programs share,
// stays as it was): a write that finds the pipe full waits for room, and
// fails with ECANCELED once `stop` is set. On anything else (a file, a
// socket, a device) writes block as usual. Null when no handle can be had.
std::unique_ptr<WritableFile> OpenJoinedStream(const std::atomic<bool>& stop);

}  // namespace cleavix::cli
