#include <algorithm>
#include <vector>

#include "archive_pack.h"
#include "common/notices.h"
#include "common/path_helpers.h"
#include "common/translation.h"
#include "engine/messages.h"
#include "engine/piece_layout.h"
#include "engine/stored_size.h"
#include "engine_bridge.h"
#include "platform/file_system.h"
#include "workers/worker_texts.h"
#include "workers/workers.h"

namespace cleavix {

namespace {

// The message for an archive step that failed, by what failed in it.
const char* PackFailureText(PackResult result) {
    switch (result) {
        case PackResult::kCannotRead:
            return kMsgCannotOpen;
        case PackResult::kCannotWrite:
            return kMsgWriteError;
        case PackResult::kCannotCreate:
        case PackResult::kCancelled:
        case PackResult::kPacked:
            break;
    }
    return kMsgCannotCreate;
}

NoticeSink& Notices(WorkerJob& job) {
    return job.owner->Notices();
}

// The pieces of an archive are known only once it is made: a count of
// volumes over those holding data is refused then, before the first piece,
// as the front ends refuse it up front for one file. True when refused.
bool RefuseVolumesOverPieces(WorkerJob& job, std::int64_t archiveBytes) {
    const RecoveryAmount& recovery = job.request.recovery;
    if (recovery.percent || recovery.value <= 0 || job.request.pieceSize <= 0) return false;
    // The pieces hold the archive as stored: sealed into a longer stream
    // for the age cipher.
    const std::int64_t stored = StoredSplitSize(job.request, job.settings, archiveBytes);
    const std::int64_t withData =
        std::max<std::int64_t>(1, PieceLayout(job.request.pieceSize, stored).WithData());
    if (recovery.value <= withData) return false;
    ShowAlways(Notices(job), FillNumbers(kRecoveryOverPieces, {withData}));
    return true;
}

int SplitOneFile(WorkerJob& job) {
    job.owner->ShowStatus(kStatusSplitting);
    if (RunSplitEngine(job, job.request).ok()) return 0;
    ShowError(Notices(job), job.settings, kSplitFailed);
    return 1;
}

// Packs the chosen files into one archive and splits that in their place.
int ArchiveAndSplit(WorkerJob& job) {
    const std::vector<std::string>& files = job.request.files;
    job.owner->ShowStatus(kStatusCompressing);
    Archiver archiver;
    // A missing entry point is reported in a box without an owner here.
    if (!LoadForStep(archiver, job.archiverSearch, Notices(job), NoticeOwner::kNone)) return 1;
    PackedArchive packed;
    // The bar counts the chosen files' bytes as they go in: the door's
    // total is theirs, folders' trees included.
    std::string leftOut;
    PackWatch watch;
    watch.cancelled = &job.progress->cancelled;
    watch.progress = &job.progress->bytesDone;
    watch.leftOut = &leftOut;
    const PackResult packResult = PackChosenFiles(*job.files, files, archiver, &packed, watch);
    archiver.Release();
    if (packResult == PackResult::kPacked && !leftOut.empty()) {
        leftOut.pop_back();  // the last line's end
        ShowNotice(Notices(job), job.settings, std::string(kArchiveLeftOut) + "\n" + leftOut);
    }

    int result = 1;
    bool refused = false;
    if (packResult == PackResult::kPacked) {
        refused = RefuseVolumesOverPieces(job, job.files->Stat(packed.path).size);
    }
    if (packResult == PackResult::kPacked && !refused) {
        // The pieces go beside the first file, and the set file records the
        // archive's one name; only the bytes come from the private folder.
        JobRequest archived = job.request;
        archived.workDir = DirectoryPart(files.front());
        archived.targetName = kArchiveName;
        job.progress->totalBytes.store(job.files->Stat(packed.path).size,
                                       std::memory_order_relaxed);
        job.owner->ShowStatus(kStatusSplitting);
        // The archive sits in a private folder with private bits; its
        // pieces are as readable as the first chosen file.
        const FileInfo first = job.files->Stat(files.front());
        if (first.exists()) archived.pieceMode = first.mode;
        result = RunSplitEngine(job, archived, packed.path).ok() ? 0 : 1;
    } else if (packResult != PackResult::kCancelled && !refused) {
        ShowError(Notices(job), job.settings, PackFailureText(packResult));
    }
    DiscardArchive(*job.files, packed);
    // A stop while packing is told as a stop of the split, once the partial
    // archive is gone.
    if (packResult == PackResult::kCancelled) ShowAlways(Notices(job), kMsgSplitInterrupted);
    if (result != 0 && !refused) ShowError(Notices(job), job.settings, kSplitFailed);
    return result;
}

}  // namespace

void SplitWorker(WorkerJob& job) {
    const std::size_t files = job.request.files.size();
    int result = 1;
    // A folder is cut only as the archive of its tree.
    const bool oneFile = files == 1 && !job.files->Stat(job.request.files.front()).isDirectory;
    // A pipe is split as it comes: there is no file to pack.
    if (job.sourceStream != nullptr || (oneFile && !SwitchIsOn(job.settings.compressAlways))) {
        result = SplitOneFile(job);
    } else if (files != 0) {
        result = ArchiveAndSplit(job);
    }
    job.owner->JobEnded(result);
}

}  // namespace cleavix
