#include "workers/split_preview.h"

#include "engine/piece_layout.h"
#include "engine/piece_sequence.h"

namespace cleavix {

std::int64_t SplitPieceCount(std::int64_t totalBytes, std::int64_t pieceBytes) {
    // A piece size of 0 is no size here, though an empty file would split.
    if (pieceBytes <= 0) return 0;
    const PieceLayout layout(pieceBytes, totalBytes);
    return layout.valid() ? layout.count() : 0;
}

ScrambledLimit ScrambledSplitLimit(const std::string& seed, std::int64_t totalBytes,
                                   std::int64_t pieceBytes) {
    ScrambledLimit limit;
    const std::int64_t needed = SplitPieceCount(totalBytes, pieceBytes);
    if (needed == 0) return limit;
    limit.allowed = ReachOfScrambledNames(seed).usable;
    limit.exceeded = needed > limit.allowed;
    const std::int64_t smallest = PieceLayout::SmallestPieceSizeFor(totalBytes, limit.allowed);
    limit.smallestKB = (smallest + 999) / 1000;
    return limit;
}

}  // namespace cleavix
