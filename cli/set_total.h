#pragma once
// The bytes a join will read: the sizes of the set's pieces found in a row,
// as the join dialog totals them for its progress bar.

#include <cstdint>
#include <string>

#include "platform/file_system.h"

namespace cleavix::cli {

// 0 when the set file cannot be read; the join itself then reports why.
std::int64_t SetPiecesTotal(FileSystem& files, const std::string& setFilePath);

}  // namespace cleavix::cli
