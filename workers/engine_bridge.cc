#include "engine_bridge.h"

#include "engine/join.h"
#include "engine/split.h"

namespace cleavix {

namespace {

EngineContext ContextOf(WorkerJob& job, const JobRequest& request, const std::string& sourcePath) {
    return EngineContext{request,          job.settings, job.owner->Notices(),
                         *job.progress,    *job.files,   job.fallbackKey,
                         kEngineBlockSize, sourcePath,   job.sourceStream};
}

// The engine hands up how the job ended; its failure is told here, once.
JobOutcome Told(WorkerJob& job, JobOutcome outcome) {
    RaiseStatus(job.owner->Notices(), job.settings, outcome.status);
    return outcome;
}

}  // namespace

JobOutcome RunSplitEngine(WorkerJob& job, const JobRequest& request,
                          const std::string& sourcePath) {
    EngineContext ctx = ContextOf(job, request, sourcePath);
    return Told(job, RunSplit(ctx));
}

JobOutcome RunJoinEngine(WorkerJob& job) {
    EngineContext ctx = ContextOf(job, job.request, {});
    ctx.joinedSink = job.joinedSink;
    return Told(job, RunJoin(ctx));
}

}  // namespace cleavix
