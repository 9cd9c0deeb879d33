// The file-level operations count each entry that failed: their outcome
// fails when any did, whether or not it had a line to tell.
#pragma once

#include "lha/archive_files.h"
#include "lha/outcome.h"

namespace cleavix::lha {

inline Outcome Counted(Outcome outcome, const Counts& counts) {
    if (counts.failed != 0) outcome.MarkFailed();
    return outcome;
}

}  // namespace cleavix::lha
