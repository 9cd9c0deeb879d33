#pragma once
// Unpacking the archive that a join has rebuilt.

#include "workers/workers.h"

namespace cleavix {

// Extracts "data_lha.lzh" where the join made it (the output folder, or
// workDir, the set file's folder) into that folder, with its stored folders
// and the status "解凍処理中・・・"; the progress counts the archive's bytes.
// The archiver writes into a private folder there, never through a symbolic
// link; what it made takes its names in the folder only once every entry
// came out whole and none of those names is taken, never replacing
// anything, and goes otherwise. The archive is deleted only then, so nothing
// is lost when an entry could not come out. 0 on success; 1 after the
// message.
[[nodiscard]] int ExtractJoinedArchive(WorkerJob& job);

}  // namespace cleavix
