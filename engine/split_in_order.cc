#include "split_in_order.h"

#include <algorithm>
#include <cerrno>

#include "engine/messages.h"
#include "engine_files.h"
#include "source_reader.h"
#include "split_names.h"

namespace cleavix {

int SplitInOrder::CreatePiece(bool afterFull) {
    if (!job_.NameUsable()) return job_.Fail(kMsgCannotCreate);
    const std::string& name = job_.names.name();
    // A piece under a set file's name would be taken for that file.
    if (!job_.request.numberedNames && IsSetFileName(name)) return job_.Fail(kMsgCannotCreate);
    OpenResult<WritableFile> created;
    if (OpenPiece(afterFull, &created) != 0) return 1;
    if (!created.ok()) return job_.Fail(kMsgCannotCreate, name, created.error);
    piece_ = std::move(created.file);
    job_.made.push_back(name);
    job_.outcome.pieces = job_.names.number();
    PieceBegun();
    return 0;
}

int SplitInOrder::OpenPiece(bool /*afterFull*/, OpenResult<WritableFile>* created) {
    if (job_.Cancelled()) return 1;
    *created = job_.ctx.files.CreateNew(job_.PiecePath(), job_.source.pieceMode);
    return 0;
}

int SplitInOrder::TransferPieces() {
    const std::int64_t pieceSize = job_.request.pieceSize;
    for (;;) {
        if (job_.Cancelled()) return 1;
        const TransferResult moved =
            piece_->TransferFrom(*job_.source.file, std::min(job_.ctx.blockSize, room_));
        job_.outcome.bytes += moved.count;
        if (moved.error != 0) {
            ReportWriteFailure(job_.ctx, *piece_, job_.names.name(), moved.error);
            return 1;
        }
        job_.Written(moved.count);
        room_ -= moved.count;
        if (!job_.source.streaming && job_.outcome.bytes > job_.source.start.size)
            return job_.Fail(kMsgReadError);
        if (room_ == 0) {
            if (NextPiece() != 0) return 1;
            room_ = pieceSize;
        }
        if (moved.unsupported) return kSplitFallBack;
        if (moved.count == 0) return FinishPiece();
    }
}

int SplitInOrder::CopyPieces() {
    HashPieces();
    if (job_.request.pieceSize == 0) return FinishPiece();  // asks for no byte: one empty piece
    return StreamPieces();
}

void SplitInOrder::HashPieces() {
    if (job_.request.writeChecksum) digester_.emplace();
}

int SplitInOrder::StreamPieces() {
    BlockPool pool(kSplitPoolBlocks, static_cast<std::size_t>(job_.ctx.blockSize));
    return StreamFromHere(pool);
}

int SplitInOrder::StreamFromHere(BlockPool& pool) {
    SourceReader reader(*job_.source.file, pool);
    for (;;) {
        const SourceBlock block = reader.Next();
        if (job_.Cancelled()) return 1;
        // Pieces that end early would join into a shorter file, so a
        // failed read fails the split instead of ending it quietly.
        if (block.error != 0) return job_.Fail(kMsgReadError, job_.source.name, block.error);
        if (block.end()) return FinishPiece();
        if (const int written = WriteBlock(block.data, block.count); written != 0) return written;
    }
}

int SplitInOrder::WriteBlock(const std::shared_ptr<char>& block, std::int64_t count) {
    job_.outcome.bytes += count;
    // More than the file held at the start: it is being written to.
    if (!job_.source.streaming && job_.outcome.bytes > job_.source.start.size)
        return job_.Fail(kMsgReadError);
    if (job_.cipher) job_.cipher->Encrypt(block.get(), count);
    char* data = block.get();
    for (std::int64_t left = count; left > 0;) {
        const std::int64_t n = std::min(left, room_);
        if (const int written = WriteSlice(block, data, n); written != 0) return written;
        data += n;
        left -= n;
        room_ -= n;
        if (room_ > 0) continue;
        if (const int next = NextPiece(); next != 0) return next;
        room_ = job_.request.pieceSize;
    }
    return 0;
}

int SplitInOrder::WriteSlice(const std::shared_ptr<char>& block, char* data, std::int64_t n) {
    if (digester_) digester_->Add(block, data, static_cast<std::size_t>(n));
    const IoStatus written = Store(data, n);
    if (!written.ok()) return WriteFailed(written.error);
    Stored(n);
    job_.Written(n);
    return 0;
}

int SplitInOrder::WriteFailed(int error) {
    ReportWriteFailure(job_.ctx, *piece_, job_.names.name(), error);
    return 1;
}

int SplitInOrder::FinishPiece() {
    if (FinishWrittenFile(job_.ctx, *piece_, job_.names.name(), false) != 0) return 1;
    piece_.reset();
    EndPiece();
    return 0;
}

std::int64_t SplitInOrder::EndPiece() {
    return digester_ ? digester_->EndPiece() : 0;
}

int SplitInOrder::NextPiece() {
    if (const int finished = FinishPiece(); finished != 0) return finished;
    job_.names.Advance();
    if (BeforeNextPiece() != 0) return 1;
    return CreatePiece();
}

// A digest the library could not compute (its memory ran out) would go
// into the checksum file as zeros: the bytes count as unread.
int SplitInOrder::FinishDigests() {
    if (digester_ && !digester_->ok()) return job_.Fail(kMsgReadError, job_.source.name, ENOMEM);
    return 0;
}

std::vector<Sha256Digest> SplitInOrder::Digests() {
    return digester_->Results();
}

void SplitInOrder::DropPiece() {
    if (piece_) (void)piece_->Close();  // removed next; its errors no longer matter
    piece_.reset();
}

}  // namespace cleavix
