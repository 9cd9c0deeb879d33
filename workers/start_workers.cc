#include <memory>

#include "workers/job_runner.h"
#include "workers/workers.h"

namespace cleavix {

namespace {

bool Start(const WorkerJob& job, void (*body)(WorkerJob&)) {
    auto own = std::make_shared<WorkerJob>(job);
    return StartJob([own, body] { body(*own); });
}

}  // namespace

bool StartSplitWorker(const WorkerJob& job) {
    return Start(job, SplitWorker);
}
bool StartJoinWorker(const WorkerJob& job) {
    return Start(job, JoinWorker);
}

}  // namespace cleavix
