#include "join_spread.h"

#include <algorithm>

#include "joined_pieces.h"

namespace cleavix {

Status JoinSpread::Move(const JoinRouteInput& input) {
    // Each thread's buffer: the job's block, up to what stays in the
    // processor's cache.
    const auto buffer =
        std::clamp<std::int64_t>(ctx_.blockSize, 1, static_cast<std::int64_t>(kCrewBufferSize));
    JoinedPieces pieces({ctx_.files, input.plan.piecesFolder, *input.output.file(),
                         input.plan.record.fileName, input.cipher, ctx_.progress.bytesDone,
                         ctx_.progress.cancelled, static_cast<std::size_t>(buffer)});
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

std::optional<std::size_t> JoinSpread::FirstMismatch(const ChecksumRecord& sums) {
    for (std::size_t i = 0; i < digests_.size(); ++i) {
        if (digests_[i] != sums.pieces[i].digest) return i;
    }
    return std::nullopt;
}

}  // namespace cleavix
