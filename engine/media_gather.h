#pragma once
// A set with recovery volumes spread over several media, gathered into a
// folder of the output folder medium by medium, so that par2 can rebuild
// from it what no medium holds whole: each piece and volume is copied
// once, hashed as it is copied; the user is asked for the medium holding
// the next file still wanted until every piece is in, or the volumes in
// suffice for the pieces found damaged. When nobody answers any more, what
// came in suffices or the join fails naming the pieces that would be lost.

#include <string>

#include "common/status.h"
#include "engine/checksum_file.h"
#include "engine/engine_context.h"

namespace cleavix {

// `drive` is the folder in which the medium that is in is seen; `folder`
// the folder to gather into (both ending with '/'). Succeeds with every
// piece whole in the folder, or enough volumes for the rest; cancelled when
// the user stops the job.
[[nodiscard]] Status GatherFromMedia(EngineContext& ctx, const ChecksumRecord& sums,
                                     const std::string& drive, const std::string& folder);

}  // namespace cleavix
