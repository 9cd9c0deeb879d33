#pragma once
// The split's recovery volumes: planned before the first piece, where they
// are refused if they cannot be made, and written after the last piece,
// before the checksum file that lists them.

#include "split_job.h"

namespace cleavix {

// Fixes job.recovery for the volumes the request asks for. 0, or 1 after
// the notice.
[[nodiscard]] int PlanRecovery(SplitJob& job);

// Writes the volumes and their index beside the pieces. 0, or 1 after the
// notice or at an interruption.
[[nodiscard]] int WriteRecovery(SplitJob& job);

}  // namespace cleavix
