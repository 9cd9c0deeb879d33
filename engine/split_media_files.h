#pragma once
// What follows the last piece on the removable destination: the recovery
// volumes, each on a medium of its own, and the checksum and set files,
// which go together onto the medium in the drive or onto the next one.

#include <cstdint>
#include <string>

#include "split_job.h"

namespace cleavix {

// Makes room for the checksum file (`checksumBytes`) and the set file or
// batch; `full`: the medium in the drive has just refused one of them.
[[nodiscard]] Status MakeRoomForSetFiles(SplitJob& job, std::int64_t checksumBytes, bool full);

// The set file found the medium full. The join reads the checksum file
// beside it, so that file leaves this medium too.
[[nodiscard]] Status TakeChecksumFileOff(SplitJob& job);

// Before the recovery file `name` of `bytes` is created: each volume goes
// onto a medium of its own after the last piece's, and the index after the
// last volume. A failure, or Status::Cancelled().
[[nodiscard]] Status MakeRoomForRecoveryFile(SplitJob& job, const std::string& name,
                                             std::int64_t bytes);

// A volume or the index that filled the medium was removed from it; it
// goes again, whole, onto another medium.
[[nodiscard]] Status MakeRoomAfterFullMedium(SplitJob& job, const std::string& name,
                                             std::int64_t bytes);

}  // namespace cleavix
