#pragma once
// A look at every piece and recovery volume of a set with a checksum file:
// each piece missing, of the wrong size, unreadable or not matching its
// digest, and how many volumes are present and intact. Both `verify` and
// the rebuild before a join take their verdicts from here.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/checksum_file.h"
#include "engine/verify_report.h"
#include "platform/file_system.h"

namespace cleavix {

struct SetSurvey {
    std::vector<PieceProblem> problems;  // in piece order
    std::int64_t volumes = 0;            // listed; the index holds no recovery data
    std::int64_t intactVolumes = 0;      // present and matching their digests
    // The par2 files (the index too) present and matching their digests,
    // in the checksum file's order.
    std::vector<std::string> intactRecovery;
};

// Reads each piece of its size and each volume in `folder` (ending with
// '/') once. `known`, when given, holds every piece's digest as a join
// already took it, so that no piece is read again.
SetSurvey SurveySet(FileSystem& files, const std::string& folder, const ChecksumRecord& sums,
                    const std::vector<Sha256Digest>* known = nullptr);

}  // namespace cleavix
