#pragma once
// The file steps that the split, the join and the set file share, each with
// the notice the user gets when it fails.

#include <string>

#include "common/status.h"
#include "engine/engine_context.h"

namespace cleavix {

struct PieceFailure;

// The folder a split writes its pieces and its set file into: the source's
// folder or the output folder the request names, or the floppy root of the
// settings as a folder (FloppyRootFolder).
std::string SplitOutputFolder(const EngineContext& ctx);

// The error notice `message` about the file `name` (as the user knows it),
// with the errno of the call that failed.
void ReportFileError(EngineContext& ctx, const char* message, const std::string& name, int error);

// After a write to `name` failed with `error`: the write error, then a
// close, and the close error too if the close fails as well.
void ReportWriteFailure(EngineContext& ctx, WritableFile& file, const std::string& name, int error);

// Ends the file `name` that was written completely: hands its buffered bytes
// to the system (a failure there is a write error), waits for stable
// storage when `sync` is set (likewise), and closes it (close error). 0 or 1.
[[nodiscard]] int FinishWrittenFile(EngineContext& ctx, WritableFile& file, const std::string& name,
                                    bool sync);

// Whether a failure to create or write a file says that its medium is full:
// out of blocks (ENOSPC), out of inodes (ENOSPC at a creation while bytes
// are free), or past the user's quota (EDQUOT). On the removable
// destination such a medium is changed for the next, never a failed job.
bool IsMediumFull(int error);

// The same steps as values: each failure a Status carrying the notices
// above, in the same order, for the caller to hand up instead of showing.
Status FileFailure(const char* message, const std::string& name, int error);
// A write to `name` failed: the write error, then `file` closed, and its
// close error after it if the close fails too.
Status WriteFailure(WritableFile& file, const std::string& name, int error);
[[nodiscard]] Status FinishFile(WritableFile& file, const std::string& name, bool sync);
[[nodiscard]] Status SyncFolderNames(FileSystem& files, const std::string& folder);
// A piece's failure, as ReportPieceFailure tells it.
Status PieceFailureStatus(const PieceFailure& failure, WritableFile* written);

// Makes the names in a folder durable (a new file's entry), so that its data
// can be found after a power failure or on a disk taken out. A failure is a
// write error. 0 or 1.
[[nodiscard]] int SyncFolderEntries(EngineContext& ctx, const std::string& folder);

}  // namespace cleavix
