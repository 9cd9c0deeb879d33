#pragma once
// The bytes a join will read: the sizes of the set's pieces found in a row,
// as the join dialog totals them for its progress bar; for a set on several
// media, of which only one is in, what its checksum file counts.

#include <cstdint>
#include <string>

#include "platform/file_system.h"

namespace cleavix::cli {

// 0 when the set file cannot be read (the join itself then reports why),
// or when a set on several media has no checksum file: the total is
// unknown, and the bar counts bytes alone.
std::int64_t SetPiecesTotal(FileSystem& files, const std::string& setFilePath,
                            bool onMedia = false);

}  // namespace cleavix::cli
