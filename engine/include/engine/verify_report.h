#pragma once
// What a check of a set found, piece by piece: the report that VerifySet,
// the check of another splitter's set and the survey before a rebuild
// share.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/checksum_file.h"

namespace cleavix {

enum class PieceFault {
    kMissing,
    kWrongSize,
    kDigestMismatch,
    kUnreadable,  // not a regular file, or it could not be read
    // An age stream's header, or a chunk that starts in the piece, does not
    // open with the password: altered, moved, cut or not the set's.
    kAgeDamaged,
};

struct PieceProblem {
    std::int64_t number = 0;  // from 1
    std::string name;
    PieceFault fault = PieceFault::kMissing;
};

enum class ChecksumState {
    kChecked,   // the pieces were checked against it
    kAbsent,    // the size rule decided
    kDamaged,   // it could not be read, or is not what a split writes
    kOtherSet,  // its names or its encryption are not this set's
    // It says it is another set's (another joined file, other sizes): the
    // size rule decided, as a join does.
    kStale,
};

enum class PasswordState {
    kNotEncrypted,
    kNotGiven,  // an encrypted set checked without a key
    kMatches,
    kWrong,
    kNoCheck,        // an encrypted set without a checksum file has no check
    kCannotCompute,  // the password hash could not run
};

struct VerifyReport {
    bool setFileRead = false;
    ChecksumState checksum = ChecksumState::kAbsent;
    ChecksumError checksumError = ChecksumError::kNone;  // with kDamaged
    std::int64_t checksumLine = 0;
    PasswordState password = PasswordState::kNotEncrypted;
    // A plain set whose stored stream is an age file; `password` then says
    // what the header made of the password given.
    bool ageStream = false;
    std::int64_t pieces = 0;             // the set's pieces: counted in the checksum file, or found
    std::vector<PieceProblem> problems;  // in piece order
    // The checksum file looked at: info.sha256, or NAME.sha256 beside the
    // pieces of another splitter's set.
    std::string checksumFile = kChecksumFileName;
    // Another splitter's set whose last piece is as large as the others and
    // that no checksum file proves whole: the piece `nextPiece` may be
    // missing. It joins, with that warning.
    bool mayGoOn = false;
    std::string nextPiece;
    // The recovery volumes the checksum file lists, and those of them
    // present and matching their digests.
    std::int64_t recoveryVolumes = 0;
    std::int64_t intactVolumes = 0;

    // How many more intact volumes a rebuild of the missing and damaged
    // pieces would need: 0 when those there suffice (or nothing is wrong).
    std::int64_t VolumesShort() const;

    // Whether a join would bring the file back whole. A set checked
    // without its key still may: its pieces are as the split left them.
    bool JoinsWhole() const;
};

}  // namespace cleavix
