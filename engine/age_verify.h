#pragma once
// What a check of a plain set learns when its stored stream is an age file:
// given the password, whether it opens the header (the MAC proves it), and
// whether every chunk then authenticates, read in order as the join in
// order reads them, with no plaintext written anywhere.

#include <optional>
#include <string>
#include <vector>

#include "engine/checksum_file.h"
#include "engine/verify_report.h"
#include "join_plan.h"
#include "platform/file_system.h"

namespace cleavix {

struct AgeStreamCheck {
    bool age = false;
    PasswordState password = PasswordState::kNotGiven;
    // The header or the first chunk that does not open: the piece it
    // starts in.
    std::optional<PieceProblem> damage;
};

// `pieces` in order, in `folder`; `openChunks`: the pieces are all there
// and of their sizes, so the chunks are worth reading.
AgeStreamCheck CheckAgeStream(FileSystem& files, const std::string& folder,
                              const std::vector<PlannedPiece>& pieces,
                              const std::optional<ChecksumRecord>& sums,
                              const std::optional<std::string>& password, bool openChunks);

}  // namespace cleavix
