#pragma once
// One way of moving a split's source into its pieces: side by side from a
// file read at offsets (split_spread.*), in order through a pool of blocks
// (split_in_order.*), onto removable media (split_to_media.*), or from a
// pipe (split_from_pipe.*). The split picks one and runs its steps around
// it; the route leaves job.outcome's pieces and bytes as it made them.

#include <vector>

#include "common/status.h"
#include "engine/sha256.h"

namespace cleavix {

class SplitRoute {
  public:
    virtual ~SplitRoute() = default;

    // Moves every byte into the pieces and ends the last one: a failure,
    // or Status::Cancelled() at an interruption.
    virtual Status CopyPieces() = 0;
    // After the copy and the source's check: ok once every piece's digest
    // can be had, else as CopyPieces.
    virtual Status FinishDigests() { return {}; }
    // Each piece's digest as stored, in piece order (with the checksum file).
    virtual std::vector<Sha256Digest> Digests() = 0;
    // Lets go of a piece still open, before the files made are removed.
    virtual void DropPiece() {}
};

}  // namespace cleavix
