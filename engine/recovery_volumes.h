#pragma once
// What a set's intact PAR 2.0 files say, checked against the set: they
// must describe exactly its pieces, each of the length the checksum file
// gives it, under the IDs their heads and names make, in one slice each.
// Volumes that fit the checksum file's digests but describe anything else
// came with a checksum file made for them, and are refused as a whole.
// Our own volumes fit, and so do those of another tool for these pieces
// when their slice size holds the largest piece.

#include <cstdint>
#include <string>
#include <vector>

#include "common/status.h"
#include "engine/checksum_file.h"
#include "platform/file_system.h"

namespace cleavix {

// A recovery slice at hand: in which file, where, and its exponent.
struct RecoverySliceAt {
    std::string name;
    std::int64_t dataOffset = 0;
    std::uint32_t exponent = 0;
};

struct RecoveryVolumes {
    std::int64_t sliceSize = 0;
    // The exponent n of each piece's input constant 2^n, in piece order;
    // an empty last piece, which the volumes leave out, has none.
    std::vector<std::uint32_t> constants;
    // Every slice of a different exponent, in the order of the files.
    std::vector<RecoverySliceAt> slices;
};

// Reads `names` (the intact par2 files, in `folder`); fails with the
// checksum file's damage when they are not of this set's pieces.
[[nodiscard]] Status ReadRecoveryVolumes(FileSystem& files, const std::string& folder,
                                         const ChecksumRecord& sums,
                                         const std::vector<std::string>& names,
                                         RecoveryVolumes* volumes);

}  // namespace cleavix
