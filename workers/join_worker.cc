#include <string>

#include "archive_extract.h"
#include "archiver.h"
#include "common/notices.h"
#include "engine_bridge.h"
#include "workers/worker_texts.h"
#include "workers/workers.h"

namespace cleavix {

void JoinWorker(WorkerJob& job) {
    const JobOutcome joined = RunJoinEngine(job);
    int result = joined.ok() ? 0 : 1;
    // An interruption has said what it left; asking to try again would
    // only repeat it.
    const bool interrupted = job.progress->cancelled.load(std::memory_order_relaxed);
    if (result != 0) {
        if (!interrupted) ShowError(job.owner->Notices(), job.settings, kJoinFailed);
    } else if (joined.joinedName == kArchiveName && job.joinedSink == nullptr) {
        result = ExtractJoinedArchive(job);
    }
    if (result == 0) job.owner->FileJoined(joined.joinedName);
    job.owner->JobEnded(result);
}

}  // namespace cleavix
