#include "split_recovery.h"

#include <algorithm>
#include <cerrno>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "common/translation.h"
#include "engine/messages.h"
#include "engine/piece_layout.h"
#include "engine/recovery.h"
#include "medium_room.h"
#include "split_media_files.h"

namespace cleavix {
namespace {

// The names of the first `count` pieces.
std::vector<std::string> FirstNames(const SplitJob& job, std::int64_t count) {
    std::vector<std::string> names;
    PieceSequence sequence = job.FirstNames();
    for (std::int64_t n = 0; n < count; ++n, sequence.Advance()) names.push_back(sequence.name());
    return names;
}

// What one volume takes on the medium for pieces of `pieceSize`.
std::int64_t VolumeOnMedium(const SplitJob& job, std::int64_t pieceSize, std::int64_t blockSize) {
    const std::int64_t size = job.source.start.size;
    const std::int64_t withData = (size + pieceSize - 1) / pieceSize;
    return BytesOnMedium(
        RecoveryVolumeBytes(RecoverySliceSize(pieceSize, size), FirstNames(job, withData)),
        blockSize);
}

// The largest piece size below the request's whose volumes fit a medium
// of `total` bytes; 0 when none does. Smaller pieces make smaller slices
// but more of them to describe; the volume grows with the piece size all
// the same.
std::int64_t LargestFittingPieceSize(const SplitJob& job, std::int64_t total,
                                     std::int64_t blockSize) {
    const std::int64_t size = job.source.start.size;
    std::int64_t low =
        std::max<std::int64_t>(1, (size + kRecoveryPieceLimit - 1) / kRecoveryPieceLimit);
    std::int64_t high = std::min(job.request.pieceSize, size) - 1;
    std::int64_t fits = 0;
    while (low <= high) {
        const std::int64_t mid = low + (high - low) / 2;
        if (VolumeOnMedium(job, mid, blockSize) <= total) {
            fits = mid;
            low = mid + 1;
        } else {
            high = mid - 1;
        }
    }
    return fits;
}

// Each volume goes onto a medium of its own; one larger than a whole
// medium could never be written, which is said before the first piece,
// with the largest piece size whose volumes fit.
Status CheckVolumeFitsMedium(const SplitJob& job) {
    const SpaceInfo space = job.ctx.files.FreeSpace(job.folder);
    if (!space.ok() || space.totalBytes <= 0) return {};  // the writes will tell
    const std::int64_t volume = VolumeOnMedium(job, job.request.pieceSize, space.blockSize);
    if (volume <= space.totalBytes) return {};
    const std::int64_t fits = LargestFittingPieceSize(job, space.totalBytes, space.blockSize);
    std::string text =
        FillNumbers(kMsgVolumeTooLargePattern, {(volume + 999) / 1000, space.totalBytes / 1000});
    if (fits > 0) {
        text += '\n';
        text += FillNumbers(kMsgVolumePieceSizePattern, {fits});
    }
    return Status::Failed(std::move(text));
}

// Beside the file (or in the folder chosen) the pieces, the volumes and
// their index all stay on one disk: a disk that cannot hold them all is
// said before the first piece, rather than after the pieces have filled it
// and the volumes found no room. The folder is named on a line of its own.
Status CheckRoomBesidePieces(const SplitJob& job, std::int64_t withData) {
    const SpaceInfo space = job.ctx.files.FreeSpace(job.folder);
    if (!space.ok()) return {};  // the writes will tell
    const JobRequest& request = job.request;
    const std::int64_t size = job.source.start.size;
    const std::int64_t block = space.blockSize;
    const PieceLayout layout(request.pieceSize, size);
    std::int64_t needed = 0;
    for (std::int64_t n = 1; n <= withData; ++n) needed += BytesOnMedium(layout.SizeOf(n), block);
    const std::int64_t volume = RecoveryVolumeBytes(job.recovery.slice, FirstNames(job, withData));
    needed += job.recovery.volumes * BytesOnMedium(volume, block);
    // The index holds the volumes' description without their slice.
    needed += BytesOnMedium(volume - job.recovery.slice, block);
    if (needed <= space.freeBytes) return {};
    return Status::Failed(
        FillNumbers(kMsgNoRoomPattern, {(needed + 999) / 1000, space.freeBytes / 1000}),
        FailureDetail{job.folder, ENOSPC});
}

}  // namespace

Status PlanRecovery(SplitJob& job) {
    const JobRequest& request = job.request;
    if (request.recovery.value <= 0) return {};
    // A pipe's size is known only at its end; the command line refuses
    // the two together, and the desktop program never reads one.
    if (job.source.streaming) return job.Fail(kMsgCannotOpen);
    const std::int64_t size = request.pieceSize == 0 ? 0 : job.source.start.size;
    // An exact multiple ends with an empty piece, which holds nothing
    // to rebuild.
    const std::int64_t withData = PieceLayout(request.pieceSize, size).WithData();
    if (withData > kRecoveryPieceLimit) return job.Fail(kMsgRecoveryTooManyPieces);
    if (withData == 0) return {};
    SplitRecovery& plan = job.recovery;
    plan.volumes = std::min(kRecoveryVolumeLimit, RecoveryVolumeCount(request.recovery, withData));
    plan.memory = job.ctx.recoveryMemory > 0 ? job.ctx.recoveryMemory : RecoveryMemoryBudget();
    plan.slice = RecoverySliceSize(request.pieceSize, size);
    // The pieces leave with each medium, so on the removable
    // destination every volume is made in the pieces' own pass.
    const std::int64_t needed =
        job.floppy ? plan.volumes * static_cast<std::int64_t>(RecoveryStride(plan.slice))
                   : plan.slice;
    if (needed > plan.memory) return Status::Failed(RecoveryMemoryMessage(needed));
    // Each medium is measured as it comes.
    if (job.floppy) return CheckVolumeFitsMedium(job);
    return CheckRoomBesidePieces(job, withData);
}

Status CreateVolumesBehind(SplitJob& job, RecoveryFirstPass& pass) {
    // Each file stays open through the pieces' pass.
    constexpr std::int64_t kMostFilesOpen = 128;
    const std::int64_t count = pass.sums ? pass.sums->count() : 0;
    if (job.floppy || count == 0 || count > kMostFilesOpen) return {};
    std::vector<std::string> names;
    for (std::int64_t e = 0; e < count; ++e)
        names.push_back(RecoveryVolumeName(e, job.recovery.volumes));
    auto behind = std::make_unique<VolumeFilesBehind>(job.ctx.files, job.folder);
    bool placed = false;
    if (Status created = behind->Create(names, job.source.pieceMode, &placed); !created.ok())
        return created;
    if (placed) pass.behind = std::move(behind);
    return {};
}

Status WriteRecovery(SplitJob& job) {
    RecoveryJob recovery;
    recovery.folder = job.folder;
    recovery.volumes = job.recovery.volumes;
    recovery.mode = job.source.pieceMode;
    recovery.memoryBudget = job.recovery.memory;
    recovery.firstPass = job.recovery.firstPass.get();
    if (job.floppy) {
        recovery.sync = true;
        recovery.beforeFile = [&job](const std::string& name, std::int64_t bytes) {
            return MakeRoomForRecoveryFile(job, name, bytes);
        };
        recovery.afterNoRoom = [&job](const std::string& name, std::int64_t bytes) {
            return MakeRoomAfterFullMedium(job, name, bytes);
        };
    }
    const PieceLayout layout(job.request.pieceSize, job.outcome.bytes);
    PieceSequence names = job.FirstNames();
    for (std::int64_t n = 1; n <= job.outcome.pieces; ++n, names.Advance())
        recovery.pieces.push_back({names.name(), layout.SizeOf(n)});
    Status written = WriteRecoveryFiles(job.ctx, recovery, &job.recovery.files);
    // Files of this job, which an interruption removes; on the removable
    // destination those on the medium in the drive, counted as they are
    // made.
    if (!job.floppy) {
        for (const PieceDigest& file : job.recovery.files) job.made.push_back(file.name);
    }
    return written;
}

}  // namespace cleavix
