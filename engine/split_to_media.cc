#include "split_to_media.h"

#include <algorithm>
#include <cerrno>

#include "engine/messages.h"
#include "engine_files.h"
#include "medium_room.h"
#include "split_piece_heads.h"

namespace cleavix {

// Pieces on earlier media are out of reach afterwards: the volumes are
// made as the blocks go by, which needs every piece's head first.
Status SplitToMedia::StreamPieces() {
    if (job_.recovery.volumes > 0) {
        if (Status heads = ReadPieceHeads(job_); !heads.ok()) return heads;
    }
    BlockPool pool(kSplitPoolBlocks, static_cast<std::size_t>(job_.ctx.blockSize));
    for (;;) {
        SplitStep moved = StreamFromHere(pool);
        if (moved.turn != SplitStep::Turn::kRewrite) return std::move(moved.status);
        if (Status rewound = RewindPiece(); !rewound.ok()) return rewound;
    }
}

Status SplitToMedia::OpenPiece(bool afterFull, OpenResult<WritableFile>* created) {
    for (;;) {
        bool changed = false;
        Status room = MediumRoom(job_.ctx, job_.folder).Ensure({PieceBytes()}, afterFull, &changed);
        if (!room.ok()) return room;
        // What was made on the medium taken out is no longer within reach.
        if (changed) job_.made.clear();
        if (job_.Cancelled()) return Status::Cancelled();
        *created = job_.ctx.files.CreateNew(job_.PiecePath(), job_.source.pieceMode);
        // A medium out of inodes, or past the quota, refuses the file
        // however many bytes it has free: it is full all the same.
        if (created->ok() || !IsMediumFull(created->error)) return {};
        afterFull = true;
    }
}

IoStatus SplitToMedia::Store(char* data, std::int64_t n) {
    if (job_.recovery.firstPass) AddToVolumes(data, n);
    return piece_->Write(data, n);
}

SplitStep SplitToMedia::WriteFailed(int error) {
    if (IsMediumFull(error))
        return SplitStep::Rewrite(job_.Fail(kMsgWriteError, job_.names.name(), error));
    return SplitInOrder::WriteFailed(error);
}

// The piece must be on the medium before the user takes it out; a medium
// that fills up there asks for the piece to be rewritten.
SplitStep SplitToMedia::FinishPiece() {
    const IoStatus synced = piece_->Sync();
    if (IsMediumFull(synced.error))
        return SplitStep::Rewrite(job_.Fail(kMsgWriteError, job_.names.name(), synced.error));
    if (!synced.ok()) return WriteFailure(*piece_, job_.names.name(), synced.error);
    if (SplitStep finished = SplitInOrder::FinishPiece(); !finished.done()) return finished;
    if (job_.recovery.firstPass) EndPieceInVolumes();
    return SyncFolderNames(job_.ctx.files, job_.folder);
}

Status SplitToMedia::BeforeNextPiece() {
    ShowAlways(job_.ctx.notices, kMsgNextFloppy);
    // Stopped at the prompt: the medium with this run's pieces is still in.
    if (job_.Cancelled()) return Status::Cancelled();
    job_.made.clear();  // on the medium taken out
    return {};
}

std::int64_t SplitToMedia::PieceBytes() const {
    const std::int64_t start = PieceStart();
    return std::clamp<std::int64_t>(job_.source.start.size - start, 0, job_.request.pieceSize);
}

std::int64_t SplitToMedia::PieceStart() const {
    return (job_.names.number() - 1) * job_.request.pieceSize;
}

Status SplitToMedia::RewindPiece() {
    (void)piece_->Close();  // it goes; a close failing on a full medium says nothing new
    piece_.reset();
    const std::string& name = job_.names.name();
    const IoStatus removed = job_.ctx.files.Delete(job_.PiecePath());
    if (!removed.ok() && removed.error != ENOENT)
        return job_.Fail(kMsgCannotDelete, name, removed.error);
    job_.made.pop_back();
    if (digester_) abandonedDigests_.insert(EndPiece());
    const std::int64_t start = PieceStart();
    const std::int64_t pieceSize = job_.request.pieceSize;
    job_.ctx.progress.bytesDone.fetch_sub(pieceSize - room_, std::memory_order_relaxed);
    const IoStatus moved = job_.source.file->Seek(start);
    if (!moved.ok()) return job_.Fail(kMsgReadError, job_.source.name, moved.error);
    job_.outcome.bytes = start;
    room_ = pieceSize;
    if (job_.cipher) job_.cipher->Restart(start);
    return CreatePiece(/*afterFull=*/true);
}

// The copy's bytes of the current piece into the volumes, as stored. A
// piece written again from its start after a full medium holds the same
// bytes, of which those added already are passed over.
void SplitToMedia::AddToVolumes(char* data, std::int64_t n) {
    const std::int64_t at = job_.request.pieceSize - room_;
    const std::int64_t skip = std::clamp<std::int64_t>(volumeBytes_ - at, 0, n);
    if (skip == n) return;
    if (!pieceChecksum_) pieceChecksum_.emplace();
    pieceChecksum_->Update(data + skip, static_cast<std::size_t>(n - skip));
    // The digest threads may still read the block: it is copied.
    job_.recovery.firstPass->sums->Add(
        {{static_cast<std::size_t>(job_.names.number() - 1), at + skip, data + skip,
          static_cast<std::size_t>(n - skip), 0}});
    volumeBytes_ = at + n;
}

void SplitToMedia::EndPieceInVolumes() {
    RecoveryFirstPass& pass = *job_.recovery.firstPass;
    const auto k = static_cast<std::size_t>(job_.names.number() - 1);
    if (k < pass.files.size()) {
        Par2File& file = pass.files[k];
        if (!pieceChecksum_) pieceChecksum_.emplace();  // a piece never fed
        const SliceDigests digests =
            pieceChecksum_->Finish(file.length, static_cast<std::uint64_t>(job_.recovery.slice));
        file.md5 = digests.md5;
        file.sliceMd5 = digests.sliceMd5;
        file.sliceCrc = digests.sliceCrc;
    }
    pieceChecksum_.reset();
    volumeBytes_ = 0;
}

std::vector<Sha256Digest> SplitToMedia::Digests() {
    std::vector<Sha256Digest> kept;
    const std::vector<Sha256Digest> all = digester_->Results();
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (abandonedDigests_.count(static_cast<std::int64_t>(i)) == 0) kept.push_back(all[i]);
    }
    return kept;
}

}  // namespace cleavix
