#pragma once
// A signal turned into something an event loop can watch: a descriptor that
// turns readable each time the signal comes. The handler only writes a byte
// (the one thing safe there); the loop does the work on its own thread.

namespace cleavix {

// The descriptor for `signal` (SIGUSR1 and the like), non-blocking; -1 when
// it cannot be made. One watch per process: a second call gives the first
// watch's descriptor, whatever signal it names.
int WatchSignal(int signal);

// Reads away what the signals left, so that the descriptor waits again.
void DrainSignalWatch(int watch);

}  // namespace cleavix
