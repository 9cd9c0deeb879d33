#include <memory>

#include "workers/job_runner.h"
#include "workers/secret_wipe.h"
#include "workers/workers.h"

namespace cleavix {

namespace {

bool Start(const WorkerJob& job, void (*body)(WorkerJob&)) {
    auto own = std::make_shared<WorkerJob>(job);
    return StartJobThread([own, body] {
        body(*own);
        // The job is done with the password.
        WipePassword(own->request.keyText);
    });
}

}  // namespace

bool StartSplitWorker(const WorkerJob& job) {
    return Start(job, SplitWorker);
}
bool StartJoinWorker(const WorkerJob& job) {
    return Start(job, JoinWorker);
}

}  // namespace cleavix
