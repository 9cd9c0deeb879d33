#include "workers/job_door.h"

#include "archive_pack.h"
#include "common/path_helpers.h"
#include "workers/job_runner.h"
#include "workers/secret_wipe.h"
#include "workers/set_preview.h"
#include "workers/split_job.h"
#include "workers/workers.h"

namespace cleavix {
namespace {

// The bytes a split reads: its regular files' sizes, a folder's tree
// counted whole; unknown for a stream.
std::int64_t SourcesTotal(FileSystem& files, const JobChoices& choices, const JobRequest& request) {
    if (choices.sourceStream != nullptr) return 0;
    return PackedBytes(files, request.files);
}

JobRequest JoinRequest(const JobChoices& choices) {
    JobRequest request;
    request.targetName = choices.setFile;
    request.workDir = DirectoryPart(choices.setFile);
    request.keyText = choices.password;
    request.outputDir = choices.outputDir;
    request.piecesOnMedia = choices.piecesOnMedia;
    request.keepEncrypted = choices.keepEncrypted;
    return request;
}

JobStart Enter(JobChoices& choices, const JobSurroundings& with, const JobConversation& talk,
               JobRequest& request) {
    JobStart start;
    FileSystem& files = *with.files;
    if (choices.kind == JobKind::kSplit) {
        SplitJobPlan plan = PlanSplitJob(choices, talk.ask);
        start.pieceSizeKB = plan.pieceSizeKB;
        request = std::move(plan.request);
        if (plan.setup != JobStartStatus::kStarted) {
            start.status = plan.setup;
            return start;
        }
        start.totalBytes = SourcesTotal(files, choices, request);
    } else {
        request = JoinRequest(choices);
        start.totalBytes = PreviewSet(files, choices.setFile, choices.piecesOnMedia).totalBytes;
    }
    // The counters of a running job are its bar's until it ends.
    if (JobIsRunning()) {
        start.status = JobStartStatus::kStillRunning;
        return start;
    }
    with.progress->bytesDone = 0;
    with.progress->totalBytes = start.totalBytes;
    // A stop is the stop of one job: the last one's must not end this one.
    with.progress->cancelled = false;
    JobOwner* owner = talk.admit ? talk.admit(request) : nullptr;
    if (owner == nullptr) {
        start.status = JobStartStatus::kNotAdmitted;
        return start;
    }
    WorkerJob job;
    job.request = request;
    WipeOnExit wipeJobKey(job.request.keyText);
    job.settings = with.settings;
    job.fallbackKey = with.fallbackKey;
    job.progress = with.progress;
    job.files = with.files;
    job.owner = owner;
    job.sourceStream = choices.sourceStream;
    job.joinedSink = choices.joinedSink;
    const bool started =
        choices.kind == JobKind::kSplit ? StartSplitWorker(job) : StartJoinWorker(job);
    start.status = started ? JobStartStatus::kStarted : JobStartStatus::kStillRunning;
    return start;
}

}  // namespace

JobStart StartJob(JobChoices& choices, const JobSurroundings& with, const JobConversation& talk) {
    WipeOnExit wipePassword(choices.password);
    JobRequest request;
    WipeOnExit wipeKey(request.keyText);
    return Enter(choices, with, talk, request);
}

}  // namespace cleavix
