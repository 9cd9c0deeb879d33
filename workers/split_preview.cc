#include "workers/split_preview.h"

#include "engine/piece_layout.h"

namespace cleavix {

std::int64_t SplitPieceCount(std::int64_t totalBytes, std::int64_t pieceBytes) {
    // A piece size of 0 is no size here, though an empty file would split.
    if (pieceBytes <= 0) return 0;
    const PieceLayout layout(pieceBytes, totalBytes);
    return layout.valid() ? layout.count() : 0;
}

}  // namespace cleavix
