#pragma once
// Turning what a front end chose for a split into the job's request: one
// size rule and one floppy limit for every front end.

#include <cstdint>
#include <functional>
#include <string_view>

#include "common/job_record.h"
#include "workers/job_door.h"

namespace cleavix {

struct SplitJobPlan {
    JobStartStatus setup = JobStartStatus::kNoPieceSize;  // NotAdmitted never
    std::int64_t pieceSizeKB = 0;                         // as JobStart's
    JobRequest request;                                   // filled when the split may start
};

// The piece size; for the floppy root, a size above a floppy's, which `ask`
// puts to the user as kFloppySizeQuestion (true for Yes) and which Yes
// lowers to the floppy size; then the files. The request splits the first
// file, from its folder. `setup` is Started when the split may start.
SplitJobPlan PlanSplitJob(const JobChoices& choices,
                          const std::function<bool(std::string_view question)>& ask);

}  // namespace cleavix
