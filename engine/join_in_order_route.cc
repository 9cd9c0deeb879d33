#include "join_in_order_route.h"

#include <algorithm>
#include <string>
#include <utility>

#include "engine/messages.h"
#include "engine_files.h"

namespace cleavix {
namespace {

// Blocks in flight between the reader, the digest threads and the writer.
constexpr std::size_t kPoolBlocks = 8;

}  // namespace

void JoinInOrderRoute::Begin(const JoinRouteInput& input) {
    pool_.emplace(kPoolBlocks, static_cast<std::size_t>(ctx_.blockSize));
    // The digest threads hash the very blocks that are written, read once:
    // what goes out is what was checked.
    if (input.plan.sums || input.plan.joinedDigest) digester_.emplace();
    if (input.plan.age) {
        opener_.emplace(input.plan.age->key, input.plan.age->headSize, input.output.isStream(),
                        [this, &input](const char* data, std::int64_t size) -> Status {
                            const IoStatus written = input.output.stream().Write(data, size);
                            if (!written.ok()) return WriteFailed(input, written.error);
                            return {};
                        });
    }
}

Status JoinInOrderRoute::Feed(const JoinRouteInput& input, const char* data, std::int64_t count) {
    if (!ageDamage_.ok()) return {};
    Status fed = opener_->Feed(data, count, *piece_);
    if (fed.ok() || !opener_->damaged()) return fed;
    if (!digester_ || !input.plan.sums) return fed;
    ageDamage_ = std::move(fed);
    return {};
}

Status JoinInOrderRoute::EndStream(const JoinRouteInput& input) {
    if (!opener_) return {};
    if (ageDamage_.ok()) {
        Status ended = opener_->Finish();
        if (ended.ok() || !opener_->damaged() || !digester_ || !input.plan.sums) return ended;
        ageDamage_ = std::move(ended);
    }
    // The stream did not open: a piece whose digest differs is what the
    // join tells (or rebuilds); when every piece is as the checksum file
    // says, the set was made so, and the chunk is told.
    if (!FirstMismatch(*input.plan.sums)) return std::move(ageDamage_);
    return {};
}

Status JoinInOrderRoute::CopyPieceFile(const JoinRouteInput& input, std::size_t i) {
    const PlannedPiece& piece = input.plan.pieces[i];
    piece_ = &piece.name;
    OpenResult<ReadableFile> opened = ctx_.files.OpenExisting(input.plan.piecesFolder + piece.name);
    if (!opened.ok()) return FileFailure(kMsgCannotOpen, piece.name, opened.error);
    if (Status copied = CopyPiece(input, *opened.file, piece); !copied.ok()) return copied;
    const IoStatus closed = opened.file->Close();
    if (!closed.ok()) return FileFailure(kMsgCannotClose, piece.name, closed.error);
    // The whole file's digest takes every piece as one stream.
    if (input.plan.sums && digester_) digests_.push_back(digester_->EndPiece());
    ++input.outcome.pieces;
    return {};
}

Status JoinInOrderRoute::CopyPiece(const JoinRouteInput& input, ReadableFile& file,
                                   const PlannedPiece& piece) {
    if (!input.cipher && !digester_ && !opener_) {
        Status failed;
        switch (TransferPiece(input, file, failed)) {
            case Transfer::kDone:
                return {};
            case Transfer::kFailed:
                return failed;
            case Transfer::kFallBack:
                break;  // and Read and Write go on from where it stopped
        }
    }
    const auto blockSize = static_cast<std::int64_t>(pool_->blockSize());
    // With digests the piece's size is known: no read is spent to find its
    // end, and a piece grown since is read no further.
    const bool sized = digester_.has_value();
    std::int64_t pieceBytes = 0;
    for (;;) {
        std::int64_t want = blockSize;
        if (sized) want = std::min(want, piece.size - pieceBytes);
        if (want == 0) break;
        if (Cancelled()) return Interrupted();
        if (digester_ && input.plan.checkEachPiece) {
            if (Status checked = CheckHashedPieces(input); !checked.ok()) return checked;
        }
        std::shared_ptr<char> stored = pool_->Acquire();
        const ReadResult read = file.Read(stored.get(), want);
        if (!read.ok()) return FileFailure(kMsgReadError, piece.name, read.error);
        if (read.count == 0) break;
        pieceBytes += read.count;
        if (Status written = WriteBlock(input, std::move(stored), read.count); !written.ok())
            return written;
    }
    // Shorter than when it was looked at: changed since.
    if (sized && pieceBytes != piece.size) return Status::Failed(DamagedPieceMessage(piece.name));
    return {};
}

// Plain bytes that no digest thread needs to see: the system moves them
// itself where it can, and says so where it cannot.
JoinInOrderRoute::Transfer JoinInOrderRoute::TransferPiece(const JoinRouteInput& input,
                                                           ReadableFile& file, Status& failed) {
    const auto want = static_cast<std::int64_t>(pool_->blockSize());
    while (transfers_) {
        if (want == 0) return Transfer::kDone;
        if (Cancelled()) {
            failed = Interrupted();
            return Transfer::kFailed;
        }
        const TransferResult moved = input.output.stream().TransferFrom(file, want);
        Joined(input, moved.count);
        if (moved.error != 0) {
            failed = WriteFailed(input, moved.error);
            return Transfer::kFailed;
        }
        if (moved.unsupported) {
            transfers_ = false;
        } else if (moved.count == 0) {
            return Transfer::kDone;
        }
    }
    return Transfer::kFallBack;
}

// One block as read: to the digest threads as stored, and deciphered into
// another block when they may still be reading it.
Status JoinInOrderRoute::WriteBlock(const JoinRouteInput& input, std::shared_ptr<char> stored,
                                    std::int64_t count) {
    if (opener_) {
        if (digester_) digester_->Add(stored, stored.get(), static_cast<std::size_t>(count));
        Status fed = Feed(input, stored.get(), count);
        if (!fed.ok()) {
            ctx_.progress.bytesDone.fetch_add(count, std::memory_order_relaxed);
            return fed;
        }
        Joined(input, count);
        return {};
    }
    const char* out = stored.get();
    std::shared_ptr<char> plain;
    if (digester_) {
        digester_->Add(stored, stored.get(), static_cast<std::size_t>(count));
        if (input.cipher) {
            plain = pool_->Acquire();
            input.cipher->DecryptInto(stored.get(), plain.get(), count);
            out = plain.get();
        }
    } else if (input.cipher) {
        input.cipher->Decrypt(stored.get(), count);
    }
    const IoStatus written = input.output.stream().Write(out, count);
    if (!written.ok()) {
        ctx_.progress.bytesDone.fetch_add(count, std::memory_order_relaxed);
        return WriteFailed(input, written.error);
    }
    Joined(input, count);
    return {};
}

Status JoinInOrderRoute::WriteFailed(const JoinRouteInput& input, int error) {
    // A stream's write gives up when the user stops the job: no failure.
    if (Cancelled()) return Interrupted();
    return input.output.WriteFailed(error);
}

void JoinInOrderRoute::Joined(const JoinRouteInput& input, std::int64_t bytes) {
    ctx_.progress.bytesDone.fetch_add(bytes, std::memory_order_relaxed);
    input.outcome.bytes += bytes;
}

// While a stream goes out, or the media change: each piece whose digest is
// ready is checked, so that a damaged one stops the join within a block or
// so of its end, and the hashing never holds up the copy.
Status JoinInOrderRoute::CheckHashedPieces(const JoinRouteInput& input) {
    const ChecksumRecord& sums = *input.plan.sums;
    for (; checked_ < digests_.size() && digester_->Ready(digests_[checked_]); ++checked_) {
        if (digester_->Wait(digests_[checked_]) == sums.pieces[checked_].digest) continue;
        std::string message = DamagedPieceMessage(sums.pieces[checked_].name);
        if (!input.output.isStream()) {
            message += "\n";
            message += kMsgPiecesKept;
        }
        return Status::Failed(std::move(message));
    }
    return {};
}

Status JoinInOrderRoute::CheckStreamedPieces(const JoinRouteInput& input, std::size_t end) {
    const ChecksumRecord& sums = *input.plan.sums;
    for (; checked_ < end && checked_ < digests_.size(); ++checked_) {
        if (digester_->Wait(digests_[checked_]) == sums.pieces[checked_].digest) continue;
        return Status::Failed(DamagedPieceMessage(sums.pieces[checked_].name));
    }
    return {};
}

std::vector<Sha256Digest> JoinInOrderRoute::PieceDigests() {
    std::vector<Sha256Digest> found;
    for (const std::int64_t index : digests_) found.push_back(digester_->Wait(index));
    return found;
}

std::optional<std::size_t> JoinInOrderRoute::FirstMismatch(const ChecksumRecord& sums) {
    for (; checked_ < digests_.size(); ++checked_) {
        if (digester_->Wait(digests_[checked_]) != sums.pieces[checked_].digest) return checked_;
    }
    return std::nullopt;
}

std::optional<Sha256Digest> JoinInOrderRoute::WholeDigest() {
    return digester_->Wait(digester_->EndPiece());
}

}  // namespace cleavix
