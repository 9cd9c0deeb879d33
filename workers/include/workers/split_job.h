#pragma once
// Turning what a front end gathered for a split into the job's request.
// The split dialog and the command-line tool both come through here, so
// they apply one size rule and one floppy limit, and hand the workers the
// same request for the same choices.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/job_record.h"

namespace cleavix {

// The key and the seed of a split whose password or scrambled names are
// off (the set file stores it so), and what the dialog's fields hold then.
inline constexpr const char* kNoPasswordOrSeed = "nothing";

struct SplitChoices {
    std::int64_t pieceSizeKB = 0;  // KB of 1000 bytes
    // The size in bytes, from a front end whose sizes are not whole KB (the
    // command line's units, FAT32's largest file); used instead of
    // pieceSizeKB when not 0.
    std::int64_t pieceSizeBytes = 0;
    Destination destination = Destination::WorkDir;
    bool noPassword = true;
    std::string password;  // taken only when the password is on
    bool numberedNames = true;
    std::string seed;                // taken only when scrambled names are on
    std::vector<std::string> files;  // full paths, in the file list's order
    // The split dialog always leaves the checksum file; the command line
    // can leave it out.
    bool writeChecksum = true;
    RecoveryAmount recovery;  // the recovery volumes to leave beside the pieces
};

enum class SplitSetup {
    Ready,
    // 0 KB or less: no size at all, since it would make one empty piece
    // and report the split as done.
    NoPieceSize,
    SizeDeclined,  // the floppy limit was asked about and refused
    NoFiles,
};

struct SplitJobPlan {
    SplitSetup setup = SplitSetup::NoPieceSize;
    // The piece size after the checks: the floppy size once the user agreed
    // to it, else the size chosen (for a size in bytes, its whole KB).
    std::int64_t pieceSizeKB = 0;
    JobRequest request;  // filled when Ready
};

// Checks the choices in the order the user meets them: the piece size; for
// the floppy root, a size above a floppy's, which `ask` puts to the user as
// kFloppySizeQuestion (true for Yes) and which Yes lowers to the floppy
// size; then the files. The request splits the first file, from its folder.
SplitJobPlan PlanSplitJob(const SplitChoices& choices,
                          const std::function<bool(std::string_view question)>& ask);

}  // namespace cleavix
