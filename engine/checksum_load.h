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
};

struct LoadedChecksums {
    ChecksumLoad state = ChecksumLoad::kAbsent;
    ChecksumError error = ChecksumError::kNone;  // kDamaged, when it was read
    std::int64_t line = 0;
    ChecksumRecord record;  // kLoaded
};

// The checksum file in `folder` (ending with '/') for the set `record`,
// read from the set file named `setFileName` (a base name). One that lists
// the joined file, a set file or itself is damaged.
LoadedChecksums LoadChecksums(FileSystem& files, const std::string& folder,
                              const SetFileRecord& record,
                              const std::string& setFileName = kSetFileName);

}  // namespace cleavix
