#include "split_in_order.h"

#include <algorithm>
#include <cerrno>

#include "engine/messages.h"
#include "engine_files.h"
#include "source_reader.h"
#include "split_names.h"

namespace cleavix {

Status SplitInOrder::CreatePiece(bool afterFull) {
    if (!job_.NameUsable()) return job_.Fail(kMsgCannotCreate);
    const std::string& name = job_.names.name();
    // A piece under a set file's name would be taken for that file.
    if (!job_.request.numberedNames && IsSetFileName(name)) return job_.Fail(kMsgCannotCreate);
    OpenResult<WritableFile> created;
    if (Status opening = OpenPiece(afterFull, &created); !opening.ok()) return opening;
    if (!created.ok()) return job_.Fail(kMsgCannotCreate, name, created.error);
    piece_ = std::move(created.file);
    job_.made.push_back(name);
    job_.outcome.pieces = job_.names.number();
    PieceBegun();
    return {};
}

Status SplitInOrder::OpenPiece(bool /*afterFull*/, OpenResult<WritableFile>* created) {
    if (job_.Cancelled()) return Status::Cancelled();
    *created = job_.ctx.files.CreateNew(job_.PiecePath(), job_.source.pieceMode);
    return {};
}

SplitStep SplitInOrder::TransferPieces() {
    const std::int64_t pieceSize = job_.request.pieceSize;
    for (;;) {
        if (job_.Cancelled()) return Status::Cancelled();
        const TransferResult moved =
            piece_->TransferFrom(*job_.source.file, std::min(job_.ctx.blockSize, room_));
        job_.outcome.bytes += moved.count;
        if (moved.error != 0) return WriteFailure(*piece_, job_.names.name(), moved.error);
        job_.Written(moved.count);
        room_ -= moved.count;
        if (!job_.source.streaming && job_.outcome.bytes > job_.source.start.size)
            return job_.Fail(kMsgReadError);
        if (room_ == 0) {
            if (SplitStep next = NextPiece(); !next.done()) return next;
            room_ = pieceSize;
        }
        if (moved.unsupported) return SplitStep::FallBack();
        if (moved.count == 0) return FinishPiece();
    }
}

Status SplitInOrder::CopyPieces() {
    HashPieces();
    // Asks for no byte: one empty piece, which no other medium would take
    // either.
    if (job_.request.pieceSize == 0) return FinishPiece().status;
    return StreamPieces();
}

void SplitInOrder::HashPieces() {
    if (job_.request.writeChecksum) digester_.emplace();
}

Status SplitInOrder::StreamPieces() {
    BlockPool pool(kSplitPoolBlocks, static_cast<std::size_t>(job_.ctx.blockSize));
    return StreamFromHere(pool).status;
}

SplitStep SplitInOrder::StreamFromHere(BlockPool& pool) {
    SourceReader reader(*job_.source.file, pool);
    for (;;) {
        const SourceBlock block = reader.Next();
        if (job_.Cancelled()) return Status::Cancelled();
        // Pieces that end early would join into a shorter file, so a
        // failed read fails the split instead of ending it quietly.
        if (block.error != 0) return job_.Fail(kMsgReadError, job_.source.name, block.error);
        if (block.end()) return FinishPiece();
        if (SplitStep written = WriteBlock(block.data, block.count); !written.done())
            return written;
    }
}

SplitStep SplitInOrder::WriteBlock(const std::shared_ptr<char>& block, std::int64_t count) {
    job_.outcome.bytes += count;
    // More than the file held at the start: it is being written to.
    if (!job_.source.streaming && job_.outcome.bytes > job_.source.start.size)
        return job_.Fail(kMsgReadError);
    if (job_.cipher) job_.cipher->Encrypt(block.get(), count);
    char* data = block.get();
    for (std::int64_t left = count; left > 0;) {
        const std::int64_t n = std::min(left, room_);
        if (SplitStep written = WriteSlice(block, data, n); !written.done()) return written;
        data += n;
        left -= n;
        room_ -= n;
        if (room_ > 0) continue;
        if (SplitStep next = NextPiece(); !next.done()) return next;
        room_ = job_.request.pieceSize;
    }
    return {};
}

SplitStep SplitInOrder::WriteSlice(const std::shared_ptr<char>& block, char* data, std::int64_t n) {
    if (digester_) digester_->Add(block, data, static_cast<std::size_t>(n));
    const IoStatus written = Store(data, n);
    if (!written.ok()) return WriteFailed(written.error);
    Stored(n);
    job_.Written(n);
    return {};
}

SplitStep SplitInOrder::WriteFailed(int error) {
    return WriteFailure(*piece_, job_.names.name(), error);
}

SplitStep SplitInOrder::FinishPiece() {
    if (Status finished = FinishFile(*piece_, job_.names.name(), false); !finished.ok())
        return finished;
    piece_.reset();
    EndPiece();
    return {};
}

std::int64_t SplitInOrder::EndPiece() {
    return digester_ ? digester_->EndPiece() : 0;
}

SplitStep SplitInOrder::NextPiece() {
    if (SplitStep finished = FinishPiece(); !finished.done()) return finished;
    job_.names.Advance();
    if (Status before = BeforeNextPiece(); !before.ok()) return before;
    return CreatePiece();
}

// A digest the library could not compute (its memory ran out) would go
// into the checksum file as zeros: the bytes count as unread.
Status SplitInOrder::FinishDigests() {
    if (digester_ && !digester_->ok()) return job_.Fail(kMsgReadError, job_.source.name, ENOMEM);
    return {};
}

std::vector<Sha256Digest> SplitInOrder::Digests() {
    return digester_->Results();
}

void SplitInOrder::DropPiece() {
    if (piece_) (void)piece_->Close();  // removed next; its errors no longer matter
    piece_.reset();
}

}  // namespace cleavix
