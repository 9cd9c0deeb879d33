#pragma once
// The recovery volumes' format orders the pieces, and so their constants,
// by IDs made from each piece's first 16 KiB as stored: those few bytes are
// read ahead, so that every block can go into the volumes while it is in
// hand for the piece. The volumes that fit the memory budget are made so;
// the rest come from the written pieces afterwards.

#include "split_job.h"

namespace cleavix {

// Reads every piece's head from the source and sets up
// job.recovery.firstPass: a failure, or Status::Cancelled().
[[nodiscard]] Status ReadPieceHeads(SplitJob& job);

}  // namespace cleavix
