#include "join_spread.h"

#include <algorithm>

#include "age/format.h"
#include "age_pieces.h"
#include "joined_pieces.h"

namespace cleavix {

Status JoinSpread::Move(const JoinRouteInput& input) {
    if (input.plan.age) return MoveAge(input);
    // Each thread's buffer: the job's block, up to what stays in the
    // processor's cache.
    const auto buffer =
        std::clamp<std::int64_t>(ctx_.blockSize, 1, static_cast<std::int64_t>(kCrewBufferSize));
    JoinedPieces pieces({ctx_.files, input.plan.piecesFolder, *input.output.file(),
                         input.plan.record.fileName, input.cipher, ctx_.progress.bytesDone,
                         ctx_.progress.cancelled, static_cast<std::size_t>(buffer),
                         input.plan.sums.has_value()});
    // The pieces lie end to end: another splitter's set has no layout of
    // its own, only the sizes found.
    std::int64_t offset = 0;
    for (const PlannedPiece& piece : input.plan.pieces) {
        if (!pieces.Add(piece.name, offset, piece.size)) break;
        offset += piece.size;
    }
    const PieceFailure* failed = pieces.Finish();
    input.outcome.pieces = pieces.joinedPieces();
    input.outcome.bytes = pieces.joinedBytes();
    if (ctx_.progress.cancelled.load(std::memory_order_relaxed)) return Interrupted();
    if (failed == nullptr) {
        digests_ = pieces.Digests();
        return {};
    }
    return input.output.PieceFailed(*failed);
}

bool JoinSpread::TakesPlainSet(EngineContext& ctx, const JoinPlan& plan) {
    if (plan.onMedia) return false;
    for (const PlannedPiece& piece : plan.pieces) {
        if (piece.size < 0) return false;
    }
    if (plan.pieces.empty()) return true;
    const std::int64_t block = ctx.files.SharedBlockSize(plan.piecesFolder + plan.pieces[0].name,
                                                         JoinOutputFolder(ctx.request));
    if (block <= 0) return true;
    // Shared only where each piece starts on a block of the joined file.
    for (std::size_t i = 0; i + 1 < plan.pieces.size(); ++i) {
        if (plan.pieces[i].size % block != 0) return true;
    }
    return false;
}

Status JoinSpread::MoveAge(const JoinRouteInput& input) {
    // Whole chunks in each thread's buffer, as many as the job's block holds.
    const auto chunks = std::clamp<std::int64_t>(
        ctx_.blockSize / static_cast<std::int64_t>(age::kChunkSealedSize), 1, 4);
    AgePieces pieces({ctx_.files, input.plan.piecesFolder, *input.output.file(),
                      input.plan.record.fileName, *input.plan.age, ctx_.progress.bytesDone,
                      ctx_.progress.cancelled, static_cast<std::size_t>(chunks)},
                     input.plan.pieces);
    const PieceFailure* failed = pieces.Run();
    input.outcome.pieces = pieces.joinedPieces();
    input.outcome.bytes = pieces.joinedBytes();
    if (ctx_.progress.cancelled.load(std::memory_order_relaxed)) return Interrupted();
    if (failed != nullptr) return input.output.PieceFailed(*failed);
    digests_ = pieces.Digests();
    const PieceFailure* damaged = pieces.damage();
    // A chunk that did not open, where a piece's digest differs too: that
    // piece is what the join rebuilds or names. Only when every piece is as
    // the checksum file says was the set made so.
    if (damaged == nullptr) return {};
    if (input.plan.sums && pieces.fits() && FirstMismatch(*input.plan.sums)) return {};
    return Status::Failed(damaged->message);
}

std::optional<std::size_t> JoinSpread::FirstMismatch(const ChecksumRecord& sums) {
    for (std::size_t i = 0; i < digests_.size(); ++i) {
        if (digests_[i] != sums.pieces[i].digest) return i;
    }
    return std::nullopt;
}

}  // namespace cleavix
