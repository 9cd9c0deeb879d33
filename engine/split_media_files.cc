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
Status EnsureRoom(SplitJob& job, std::initializer_list<std::int64_t> bytes, bool full) {
    bool changed = false;
    Status room = MediumRoom(job.ctx, job.folder).Ensure(bytes, full, &changed);
    if (room.ok() && changed) job.made.clear();
    return room;
}

}  // namespace

Status MakeRoomForSetFiles(SplitJob& job, std::int64_t checksumBytes, bool full) {
    // The set file names three short fields; the batch names every piece.
    constexpr std::int64_t kSetFileBytes = 1024;
    const std::int64_t batch = BatchMayBeOffered(job.request, job.ctx.settings)
                                   ? kSetFileBytes + 16 * job.outcome.pieces
                                   : kSetFileBytes;
    return EnsureRoom(job, {checksumBytes, batch}, full);
}

Status TakeChecksumFileOff(SplitJob& job) {
    const auto checksum = std::find(job.made.begin(), job.made.end(), kChecksumFileName);
    if (checksum == job.made.end()) return {};
    const IoStatus removed = job.ctx.files.Delete(job.folder + kChecksumFileName);
    if (!removed.ok() && removed.error != ENOENT)
        return job.Fail(kMsgCannotDelete, kChecksumFileName, removed.error);
    job.made.erase(checksum);
    return {};
}

Status MakeRoomForRecoveryFile(SplitJob& job, const std::string& name, std::int64_t bytes) {
    if (name != kRecoveryIndexName) {
        ShowAlways(job.ctx.notices, kMsgNextFloppy);
        // Stopped at the prompt: the medium with this run's files is in.
        if (job.Cancelled()) return Status::Cancelled();
        job.made.clear();  // on the medium taken out
    }
    if (Status room = EnsureRoom(job, {bytes}, false); !room.ok()) return room;
    job.made.push_back(name);
    return {};
}

Status MakeRoomAfterFullMedium(SplitJob& job, const std::string& name, std::int64_t bytes) {
    if (!job.made.empty() && job.made.back() == name) job.made.pop_back();
    if (Status room = EnsureRoom(job, {bytes}, true); !room.ok()) return room;
    job.made.push_back(name);
    return {};
}

}  // namespace cleavix
