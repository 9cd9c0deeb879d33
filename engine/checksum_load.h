#pragma once
// Finding and reading the checksum file beside a set file, for the join
// and for VerifySet alike.

#include <cstdint>
#include <string>

#include "engine/checksum_file.h"
#include "engine/set_file.h"
#include "platform/file_system.h"

namespace cleavix {

enum class ChecksumLoad {
    kLoaded,
    kAbsent,    // a set from an older program, or a split that wrote none
    kDamaged,   // it could not be read, or is not what a split writes
    kOtherSet,  // its names or its encryption are not this set's
    // It names another joined file, or its names, encryption or sizes are
    // not this set's: a file left by a join that knew no checksum file,
    // beside a later set of the same piece names. Ignored and kept.
    kStale,
};

struct LoadedChecksums {
    ChecksumLoad state = ChecksumLoad::kAbsent;
    ChecksumError error = ChecksumError::kNone;  // kDamaged, when it was read
    std::int64_t line = 0;
    ChecksumRecord record;  // kLoaded
};

// The checksum file in `folder` (ending with '/') for the set `record`,
// read from the set file named `setFileName` (a base name). One that lists
// the joined file, a set file or itself is damaged. One that names its
// joined file is this set's only when that name, its sizes and its piece
// names agree with the set found; one without (version 1) by its names and
// encryption alone.
LoadedChecksums LoadChecksums(FileSystem& files, const std::string& folder,
                              const SetFileRecord& record,
                              const std::string& setFileName = kSetFileName);

}  // namespace cleavix
