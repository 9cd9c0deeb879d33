#include "split_spread.h"

#include <algorithm>

#include "engine/messages.h"
#include "engine_files.h"
#include "piece_crew.h"
#include "source_pieces.h"
#include "split_piece_heads.h"

namespace cleavix {
namespace {

// Each thread's buffer: the job's block, up to what stays in the
// processor's cache.
std::size_t CrewBuffer(const SplitJob& job) {
    return static_cast<std::size_t>(
        std::clamp<std::int64_t>(job.ctx.blockSize, 1, static_cast<std::int64_t>(kCrewBufferSize)));
}

SourcePiecesSetup SetupFor(SplitJob& job) {
    RecoveryFirstPass* firstPass = job.recovery.firstPass.get();
    return {job.ctx.files,
            *job.source.file,
            job.source.name,
            job.folder,
            job.source.pieceMode,
            job.request.writeChecksum,
            job.cipher ? &*job.cipher : nullptr,
            job.ctx.progress.bytesDone,
            job.ctx.progress.cancelled,
            CrewBuffer(job),
            firstPass ? firstPass->sums.get() : nullptr,
            static_cast<std::uint64_t>(job.recovery.slice),
            job.needed};
}

// Queues every piece the source needs, up to a piece that has failed or
// one whose name cannot be made (`unnamed` then set); the bytes queued go
// into `queued`.
void AddPieces(SplitJob& job, SourcePieces& pieces, std::unique_ptr<WritableFile> first,
               bool* unnamed, std::int64_t* queued) {
    std::int64_t offset = 0;
    for (std::int64_t n = 1; n <= job.needed; ++n) {
        if (n > 1) {
            job.names.Advance();
            if (!job.NameUsable()) {
                *unnamed = true;
                break;
            }
        }
        const std::int64_t size = std::min(job.request.pieceSize, job.source.start.size - offset);
        std::unique_ptr<WritableFile> file = n == 1 ? std::move(first) : nullptr;
        if (!pieces.Add(n, job.names.name(), offset, size, std::move(file))) break;
        offset += size;
    }
    *queued = offset;
}

}  // namespace

Status SplitSpread::CopyPieces() {
    if (job_.recovery.volumes > 0) {
        if (Status heads = ReadPieceHeads(job_); !heads.ok()) return heads;
    }
    SourcePieces pieces(SetupFor(job_));
    bool unnamed = false;
    std::int64_t queued = 0;
    AddPieces(job_, pieces, std::move(first_), &unnamed, &queued);
    const PieceFailure* failed = pieces.Finish();
    job_.made = pieces.MadeNames();
    if (job_.Cancelled()) return Status::Cancelled();
    if (failed != nullptr) {
        job_.outcome.pieces = pieces.failedNumber();
        // The pieces begun beside the failed one are gone again.
        job_.ctx.progress.bytesDone.store(pieces.keptBytes(), std::memory_order_relaxed);
        return PieceFailureStatus(*failed, nullptr);
    }
    if (unnamed) return job_.Fail(kMsgCannotCreate);
    job_.outcome.pieces = job_.needed;
    job_.outcome.bytes = queued;
    digests_ = pieces.Digests();
    if (RecoveryFirstPass* firstPass = job_.recovery.firstPass.get()) {
        const std::vector<SliceDigests> checksums = pieces.SliceChecksums();
        for (std::size_t k = 0; k < firstPass->files.size(); ++k) {
            firstPass->files[k].md5 = checksums[k].md5;
            firstPass->files[k].sliceMd5 = checksums[k].sliceMd5;
            firstPass->files[k].sliceCrc = checksums[k].sliceCrc;
        }
    }
    return {};
}

void SplitSpread::DropPiece() {
    if (first_) (void)first_->Close();  // removed next; its errors no longer matter
    first_.reset();
}

}  // namespace cleavix
