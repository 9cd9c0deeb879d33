#pragma once
// The split's recovery volumes: planned before the first piece, where they
// are refused if they cannot be made, and written after the last piece,
// before the checksum file that lists them.

#include "split_job.h"

namespace cleavix {

// Fixes job.recovery for the volumes the request asks for, or refuses
// them.
[[nodiscard]] Status PlanRecovery(SplitJob& job);

// In the work folder, the files of the volumes the pieces' own pass makes,
// created before the pieces' bytes go by (`pass` then writes them as it
// goes); on removable media the volumes follow the pieces, each medium
// asked for in turn, and nothing is created here.
[[nodiscard]] Status CreateVolumesBehind(SplitJob& job, RecoveryFirstPass& pass);

// Writes the volumes and their index beside the pieces: a failure, or
// Status::Cancelled().
[[nodiscard]] Status WriteRecovery(SplitJob& job);

}  // namespace cleavix
