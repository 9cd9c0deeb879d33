#include <string>

#include "common/notices.h"
#include "platform/file_system.h"
#include "workers/archiver.h"
#include "workers/engine_bridge.h"
#include "workers/worker_texts.h"
#include "workers/workers.h"

namespace cleavix {

namespace {

NoticeSink& Notices(WorkerJob& job) {
    return job.owner->Notices();
}

// Unpacks the joined archive into the set file's folder. The archiver
// writes only into that folder, never through a symbolic link and never
// over a file that is there; the archive goes only once every entry came
// out whole, so nothing is lost when one could not.
int ExtractArchive(WorkerJob& job) {
    job.owner->ShowStatus(kStatusExtracting);
    Archiver archiver;
    switch (archiver.Load(job.archiverSearch)) {
        case ArchiverLoad::LibraryMissing:
            ShowAlways(Notices(job), kArchiverMissing);
            return 1;
        case ArchiverLoad::EntryMissing:
            ShowAlways(Notices(job), kArchiverEntryMissing);
            return 1;
        case ArchiverLoad::Loaded:
            break;
    }
    const std::string& folder = job.state.workDir;
    const std::string stem = folder + kArchiveStem;
    std::string report;
    int result = 1;
    if (FitsCommand(stem)) result = archiver.Run(ExtractCommand(stem, folder), &report);
    archiver.Release();
    if (result != 0) {
        // The archiver's report names the entry that failed.
        ShowError(Notices(job), job.settings,
                  report.empty() ? std::string(kExtractFailed)
                                 : std::string(kExtractFailed) + "\n" + report);
        return 1;
    }
    job.files->Delete(folder + kArchiveName);
    return 0;
}

}  // namespace

void JoinWorker(WorkerJob& job) {
    int result = RunJoinEngine(job);
    if (result != 0) {
        ShowError(Notices(job), job.settings, kJoinFailed);
    } else if (job.state.nameSeed == kArchiveName) {
        result = ExtractArchive(job);
    }
    job.owner->JobEnded(result);
}

}  // namespace cleavix
