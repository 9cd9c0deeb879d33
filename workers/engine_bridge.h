#pragma once
// The one place where the workers hand a job to the engines.

#include <string>

#include "workers/workers.h"

namespace cleavix {

// Runs the split engine on the job. `sourcePath`, when not empty, is where
// the file to split is read from instead of workDir + targetName; the pieces
// and the set file still go where the job state says.
int RunSplitEngine(WorkerJob& job, const std::string& sourcePath = {});
int RunJoinEngine(WorkerJob& job);

}  // namespace cleavix
