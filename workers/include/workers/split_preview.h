#pragma once
// What a front end shows of a split before it starts.

#include <cstdint>

namespace cleavix {

// The pieces a split of totalBytes into pieces of pieceBytes makes, the
// last one empty when the size is an exact multiple; 0 for sizes no split
// makes (no piece size, a negative total).
std::int64_t SplitPieceCount(std::int64_t totalBytes, std::int64_t pieceBytes);

}  // namespace cleavix
