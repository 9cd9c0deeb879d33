#pragma once
// The file steps that the split, the join and the set file share, each with
// the notice the user gets when it fails.

#include "engine/engine_context.h"

namespace cleavix {

// After a failed write: the write error, then a close, and the close error
// too if the close fails as well.
void ReportWriteFailure(EngineContext& ctx, WritableFile& file);

// Ends a file that was written completely: hands its buffered bytes to the
// system (a failure there is a write error), waits for stable storage when
// `sync` is set (likewise), and closes it (close error). 0 or 1.
int FinishWrittenFile(EngineContext& ctx, WritableFile& file, bool sync);

}  // namespace cleavix
