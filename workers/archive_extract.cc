#include "archive_extract.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "archive_pack.h"
#include "archiver.h"
#include "common/notices.h"
#include "platform/file_system.h"
#include "workers/worker_texts.h"

namespace cleavix {

namespace {

// The archiver's words for an entry whose name is taken, so that the
// message reads alike wherever the name was met.
constexpr const char* kNameTaken = "同じ名前のファイルがあるため、上書きしませんでした。";
// At most so many taken names are told: a box of hundreds of lines helps
// nobody.
constexpr std::size_t kNamesTold = 8;
// Where in the private folder the archive is unpacked: beside its mark,
// which thus never meets an entry of the archive nor moves out with them.
constexpr const char* kUnpackedFolder = "out/";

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

// Gives what the extraction made in `stage` its name in `folder`, never
// replacing anything there. When a name is taken (a file, a folder or a link
// of the user's), nothing moves and every name taken is told; when a move
// fails after others went, those go back, so the folder is as it was.
bool MoveOut(FileSystem& fs, const std::string& stage, const std::string& folder,
             std::string* report) {
    std::vector<std::string> names;
    if (const IoStatus listed = fs.ListFolder(stage, &names); !listed.ok()) {
        *report = std::strerror(listed.error);
        return false;
    }
    std::size_t taken = 0;
    for (const std::string& name : names) {
        if (!fs.Lstat(folder + name).exists()) continue;
        if (++taken <= kNamesTold)
            *report += (report->empty() ? "" : "\n") + name + "\n" + kNameTaken;
    }
    if (taken > 0) return false;
    std::vector<std::string> moved;
    for (const std::string& name : names) {
        const IoStatus renamed = fs.RenameNoReplace(stage + name, folder + name);
        if (!renamed.ok()) {
            *report =
                name + "\n" + (renamed.error == EEXIST ? kNameTaken : std::strerror(renamed.error));
            // Ours a moment ago; what cannot go back goes with the stage.
            for (const std::string& back : moved)
                (void)fs.RenameNoReplace(folder + back, stage + back);
            return false;
        }
        moved.push_back(name);
    }
    return true;
}

}  // namespace

int ExtractJoinedArchive(WorkerJob& job) {
    job.owner->ShowStatus(kStatusExtracting);
    Archiver archiver;
    if (!LoadForStep(archiver, job.archiverSearch, Notices(job), NoticeOwner::kJob)) return 1;
    FileSystem& fs = *job.files;
    const std::string& folder = JoinOutputFolder(job.request);
    const std::string stem = folder + kArchiveStem;
    // The bar follows the archive's bytes as they are decoded.
    const std::int64_t archiveBytes = fs.Stat(folder + kArchiveName).size;
    job.progress->totalBytes.store(archiveBytes, std::memory_order_relaxed);
    job.progress->bytesDone.store(0, std::memory_order_relaxed);
    // Everything is unpacked into a private folder of its own first: what a
    // failed extraction made goes with that folder, and what came out whole
    // takes its names in the folder only when nothing there has them.
    PackedArchive stage;
    std::string unpacked;
    std::string report;
    int result = 1;
    if (MakePrivateArchiveFolder(fs, folder, &stage).ok()) {
        unpacked = stage.folder + kUnpackedFolder;
        if (!fs.MakeFolder(unpacked, 0700).ok()) unpacked.clear();
    }
    if (!unpacked.empty() && FitsCommand(stem) && FitsCommand(unpacked)) {
        archiver.CountProgress(&job.progress->bytesDone);
        result = archiver.Run(ExtractCommand(stem, unpacked), &report);
        // The archiver's report names the entry that failed.
        report = WholeLines(report);
    }
    archiver.Release();
    if (result == 0 && !MoveOut(fs, unpacked, folder, &report)) result = 1;
    if (!stage.folder.empty()) {
        // Whatever stays in it is the step's own; a folder that cannot be
        // removed is private, and a later split from this folder clears it.
        (void)fs.RemoveTree(stage.folder);
        stage.lock.reset();
    }
    if (result != 0) {
        ShowError(Notices(job), job.settings,
                  report.empty() ? std::string(kExtractFailed)
                                 : std::string(kExtractFailed) + "\n" + report);
        return 1;
    }
    job.progress->bytesDone.store(archiveBytes, std::memory_order_relaxed);
    // Every file came out whole; an archive left beside them costs only room.
    (void)fs.Delete(folder + kArchiveName);
    return 0;
}

}  // namespace cleavix
