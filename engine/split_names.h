#pragma once
// The names a split will create, fixed and looked at before any piece
// exists: the piece sequence and how far it reaches, and that nothing the
// split makes is there already.

#include <string>

#include "split_job.h"

namespace cleavix {

// Whether a piece under this name would be taken for one of the set files
// (or, named auto.bat, run as one).
bool IsSetFileName(const std::string& name);

// Fixes the destination, the name sequence and the number of pieces the
// source needs, refusing a piece size or a sequence that cannot make them.
[[nodiscard]] Status PlanPieceNames(SplitJob& job);

// Makes sure, before any piece exists, that the names name every piece the
// source needs and that nothing the split will create is there already
// (with the recovery volumes planned).
[[nodiscard]] Status CheckNamesFree(const SplitJob& job);

}  // namespace cleavix
