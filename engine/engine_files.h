#pragma once
// The file steps that the split, the join and the set file share, each with
// the notice the user gets when it fails.

#include <string>

#include "engine/engine_context.h"

namespace cleavix {

// After a failed write: the write error, then a close, and the close error
// too if the close fails as well.
void ReportWriteFailure(EngineContext& ctx, WritableFile& file);

// Ends a file that was written completely: hands its buffered bytes to the
// system (a failure there is a write error), waits for stable storage when
// `sync` is set (likewise), and closes it (close error). 0 or 1.
int FinishWrittenFile(EngineContext& ctx, WritableFile& file, bool sync);

// Makes the names in a folder durable (a new file's entry), so that its data
// can be found after a power failure or on a disk taken out. A failure is a
// write error. 0 or 1.
int SyncFolderEntries(EngineContext& ctx, const std::string& folder);

}  // namespace cleavix
