#include "split_media_files.h"

#include <algorithm>
#include <cerrno>

#include "engine/messages.h"
#include "engine/recovery.h"
#include "engine/set_file.h"
#include "medium_room.h"

namespace cleavix {
namespace {

// Asks until the medium in the drive takes files of `bytes`; what was made
// on a medium taken out is no longer within reach.
int EnsureRoom(SplitJob& job, std::initializer_list<std::int64_t> bytes, bool full) {
    bool changed = false;
    if (MediumRoom(job.ctx, job.folder).Ensure(bytes, full, &changed) != 0) return 1;
    if (changed) job.made.clear();
    return 0;
}

}  // namespace

int MakeRoomForSetFiles(SplitJob& job, std::int64_t checksumBytes, bool full) {
    // The set file names three short fields; the batch names every piece.
    constexpr std::int64_t kSetFileBytes = 1024;
    const std::int64_t batch = BatchMayBeOffered(job.request, job.ctx.settings)
                                   ? kSetFileBytes + 16 * job.outcome.pieces
                                   : kSetFileBytes;
    return EnsureRoom(job, {checksumBytes, batch}, full);
}

int TakeChecksumFileOff(SplitJob& job) {
    const auto checksum = std::find(job.made.begin(), job.made.end(), kChecksumFileName);
    if (checksum == job.made.end()) return 0;
    const IoStatus removed = job.ctx.files.Delete(job.folder + kChecksumFileName);
    if (!removed.ok() && removed.error != ENOENT)
        return job.Fail(kMsgCannotDelete, kChecksumFileName, removed.error);
    job.made.erase(checksum);
    return 0;
}

int MakeRoomForRecoveryFile(SplitJob& job, const std::string& name, std::int64_t bytes) {
    if (name != kRecoveryIndexName) {
        ShowAlways(job.ctx.notices, kMsgNextFloppy);
        // Stopped at the prompt: the medium with this run's files is in.
        if (job.Cancelled()) return 1;
        job.made.clear();  // on the medium taken out
    }
    if (EnsureRoom(job, {bytes}, false) != 0) return 1;
    job.made.push_back(name);
    return 0;
}

int MakeRoomAfterFullMedium(SplitJob& job, const std::string& name, std::int64_t bytes) {
    if (!job.made.empty() && job.made.back() == name) job.made.pop_back();
    if (EnsureRoom(job, {bytes}, true) != 0) return 1;
    job.made.push_back(name);
    return 0;
}

}  // namespace cleavix
