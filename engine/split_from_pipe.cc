#include "split_from_pipe.h"

#include "engine_files.h"
#include "piece_crew.h"

namespace cleavix {
namespace {

// A pipe's pieces hashed from their files side by side: with the reading
// and the writing thread, enough to keep up with a pipe on most machines.
constexpr int kHashBehindThreads = 4;

}  // namespace

// Shorter pieces are hashed side by side from the blocks as they are,
// without a file opened and read again for each.
void SplitFromPipe::HashPieces() {
    if (!job_.request.writeChecksum) return;
    const auto pool = static_cast<std::int64_t>(kSplitPoolBlocks) * job_.ctx.blockSize;
    if (job_.request.pieceSize <= pool) return SplitInOrder::HashPieces();
    behind_.emplace(job_.ctx.files, job_.ctx.progress.cancelled,
                    CrewThreadCount(kHashBehindThreads));
    // The first piece was created before the hashing was set up.
    behind_->Begin(job_.PiecePath(), job_.names.name());
}

void SplitFromPipe::PieceBegun() {
    if (behind_) behind_->Begin(job_.PiecePath(), job_.names.name());
}

IoStatus SplitFromPipe::Store(char* data, std::int64_t n) {
    IoStatus written = piece_->Write(data, n);
    // What the hashing threads read must be in the file.
    if (written.ok() && behind_) written = piece_->Flush();
    return written;
}

void SplitFromPipe::Stored(std::int64_t n) {
    if (behind_) behind_->Written(n);
}

std::int64_t SplitFromPipe::EndPiece() {
    if (behind_) behind_->End();
    return SplitInOrder::EndPiece();
}

// Ok when every digest is known; else the first failure, or the
// interruption.
Status SplitFromPipe::FinishDigests() {
    if (!behind_) return SplitInOrder::FinishDigests();
    const PieceFailure* failed = behind_->Finish(&hashedBehind_);
    if (job_.Cancelled()) return Status::Cancelled();
    if (failed != nullptr) return PieceFailureStatus(*failed, nullptr);
    return {};
}

std::vector<Sha256Digest> SplitFromPipe::Digests() {
    return behind_ ? hashedBehind_ : SplitInOrder::Digests();
}

}  // namespace cleavix
