#pragma once
// How many processors the program may run threads on.

namespace cleavix {

// The processors the system reports, at least 1 (the system may not know).
int ProcessorCount();

}  // namespace cleavix
