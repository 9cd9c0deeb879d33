#pragma once
// Finding a set's pieces in its folder before they are joined.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/piece_sequence.h"
#include "engine/set_file.h"
#include "engine/set_sequence.h"
#include "platform/file_system.h"

namespace cleavix {

// How many names after the first missing one of a numbered set are tried
// for a later piece when its folder cannot be listed.
inline constexpr int kPieceLookAhead = 8;

struct SetScan {
    std::int64_t pieces = 0;  // pieces found in a row from the first
    std::int64_t bytes = 0;   // their total size
    bool gap = false;         // a later piece of the set lies beyond the first missing one
    bool irregular = false;   // a piece found is no regular file (a folder, FIFO, device)
};

// Walks the names from the start until a name has no file in `folder`
// (or cannot name a file there, or would repeat), then looks for any later
// piece of the set there: a numbered one among the folder's names, a
// scrambled one among the rest of its names.
SetScan ScanSet(FileSystem& files, const std::string& folder, const SetFileRecord& record);

// The joined size that the checksum file beside the set file counts, for a
// set whose pieces are not all in one folder (several media); -1 when there
// is no checksum file of this set that can be read.
// The deciphered name an age set's checksum file gives; none without one.
std::optional<std::string> ChecksumAgePlainName(FileSystem& files, const std::string& folder,
                                                const SetFileRecord& record);

std::int64_t ChecksumJoinedSize(FileSystem& files, const std::string& folder,
                                const SetFileRecord& record);

// A set without a checksum file, judged by its sizes: every piece as large
// as the first but the last, which is shorter. Every piece found in a row
// from the first is judged; a file beyond a missing name after a short
// last piece is no part of the set.
struct SizeRuleScan {
    std::vector<std::string> names;  // the set's pieces found, in order
    std::vector<std::int64_t> sizes;
    // Pieces (from 1) of a size no split makes (ApplySizeRule).
    std::vector<std::int64_t> wrongSize;
    // The pieces found do not end short, or a single piece has a later one
    // beyond the missing second: the piece after the last found is missing.
    bool incomplete = false;
    std::string missingName;    // with `incomplete`
    std::string irregularName;  // the first piece found that is no regular file
    // Every piece (from 1) that is no regular file. Its size says nothing
    // of its bytes, so it is never also among `wrongSize`.
    std::vector<std::int64_t> irregular;
    std::int64_t bytes = 0;
    bool complete() const { return !incomplete && wrongSize.empty(); }
};
SizeRuleScan ScanBySizeRule(FileSystem& files, const std::string& folder,
                            const SetFileRecord& record);

}  // namespace cleavix
