#pragma once
// What a front end shows of a split before it starts.

#include <cstdint>
#include <string>

namespace cleavix {

// The pieces a split of totalBytes into pieces of pieceBytes makes, the
// last one empty when the size is an exact multiple; 0 for sizes no split
// makes (no piece size, a negative total).
std::int64_t SplitPieceCount(std::int64_t totalBytes, std::int64_t pieceBytes);

// What a scrambled split's seed allows, as its refusal would say it.
struct ScrambledLimit {
    bool exceeded = false;        // the split needs more pieces than the seed gives
    std::int64_t allowed = 0;     // the pieces the seed's names give
    std::int64_t smallestKB = 0;  // the smallest piece size in KB that fits; 0 for none
};

// The limit of a scrambled split of totalBytes into pieces of pieceBytes
// from seed; not exceeded for sizes no split makes.
ScrambledLimit ScrambledSplitLimit(const std::string& seed, std::int64_t totalBytes,
                                   std::int64_t pieceBytes);

}  // namespace cleavix
