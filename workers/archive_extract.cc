#include "archive_extract.h"

#include <string>

#include "archiver.h"
#include "common/notices.h"
#include "platform/file_system.h"
#include "workers/worker_texts.h"

namespace cleavix {

namespace {

NoticeSink& Notices(WorkerJob& job) {
    return job.owner->Notices();
}

// The archiver cuts its report to the buffer it was given, which can end a
// line, or a character of a Japanese name, halfway: only whole lines are
// shown.
std::string WholeLines(const std::string& report) {
    const auto end = report.rfind('\n');
    return end == std::string::npos ? std::string() : report.substr(0, end);
}

}  // namespace

int ExtractJoinedArchive(WorkerJob& job) {
    job.owner->ShowStatus(kStatusExtracting);
    Archiver archiver;
    if (!LoadForStep(archiver, job.archiverSearch, Notices(job), NoticeOwner::kJob)) return 1;
    const std::string& folder = JoinOutputFolder(job.request);
    const std::string stem = folder + kArchiveStem;
    std::string report;
    int result = 1;
    if (FitsCommand(stem)) result = archiver.Run(ExtractCommand(stem, folder), &report);
    archiver.Release();
    if (result != 0) {
        // The archiver's report names the entry that failed.
        report = WholeLines(report);
        ShowError(Notices(job), job.settings,
                  report.empty() ? std::string(kExtractFailed)
                                 : std::string(kExtractFailed) + "\n" + report);
        return 1;
    }
    // Every file came out whole; an archive left beside them costs only room.
    (void)job.files->Delete(folder + kArchiveName);
    return 0;
}

}  // namespace cleavix
