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

// Whether a failure to create or write a file says that its medium is full:
// out of blocks (ENOSPC), out of inodes (ENOSPC at a creation while bytes
// are free), or past the user's quota (EDQUOT). On the removable
// destination such a medium is changed for the next, never a failed job.
bool IsMediumFull(int error);

// The file steps that fail the job, as statuses: the notice (the file as
// the user knows it, and the errno of the call that failed) for the
// caller to hand up.
Status FileFailure(const char* message, const std::string& name, int error);
// A write to `name` failed: the write error, then `file` closed, and its
// close error after it if the close fails too.
Status WriteFailure(WritableFile& file, const std::string& name, int error);
// Ends the file `name` that was written completely: hands its buffered
// bytes to the system (a failure there is a write error), waits for
// stable storage when `sync` is set (likewise), and closes it.
[[nodiscard]] Status FinishFile(WritableFile& file, const std::string& name, bool sync);
// Makes the names in a folder durable (a new file's entry), so that its
// data can be found after a power failure or on a disk taken out; a file
// system that cannot sync a folder is no failure.
[[nodiscard]] Status SyncFolderNames(FileSystem& files, const std::string& folder);
// A piece's failure, told on the job's thread: a write failure also closes
// `written`.
Status PieceFailureStatus(const PieceFailure& failure, WritableFile* written);

}  // namespace cleavix
