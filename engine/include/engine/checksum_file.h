#pragma once
// The checksum file "info.sha256" that a split leaves beside its set file.
// It is what GNU sha256sum -c reads: one line per piece as stored, 64
// lower-case hex digits, two spaces and the piece's name (in sha256sum's
// escaped form when the name holds a backslash, a line feed or a carriage
// return). Lines starting with '#', which sha256sum skips, carry what a
// join needs beyond that:
//
//   # cleavix checksums 2
//   # pieces 3
//   # piece-size 1000
//   # joined-size 2500
//   # joined-name report.pdf          (escaped as a piece's name is)
//   # source-time 1700000000 5000     (not after a split from a pipe: the
//                                     source's modification time, seconds
//                                     and nanoseconds)
//   # age-plain-name report.pdf       (version 3, an age-encrypted stream
//                                     only: the name the joined file takes
//                                     once deciphered, escaped likewise)
//   # argon2id13 2 67108864          (encrypted sets only: ops and memory limits,
//   # salt <32 hex digits>            the salt and the password check)
//   # password-check <64 hex digits>
//   <64 hex digits>  data1
//   ...
//   # recovery-files 3                (with recovery volumes only: the
//                                     volumes, then their index)
//   <64 hex digits>  info.vol00+01.par2
//   <64 hex digits>  info.vol01+01.par2
//   <64 hex digits>  info.par2

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/password_check.h"
#include "engine/piece_layout.h"
#include "engine/sha256.h"

namespace cleavix {

// No numbered piece name ("data" and digits) can take this name.
inline constexpr const char* kChecksumFileName = "info.sha256";
// Version 2 says whose file it is (the joined file's name) and when the
// source was last changed; version 1 has neither line and is still read.
// Version 3 adds the deciphered name of an age-encrypted stream and is
// written only for such a set, so that every other set stays readable by
// the copies that know version 2 at most.
inline constexpr int kChecksumFormatVersion = 3;
inline constexpr int kChecksumFormatNamed = 2;
inline constexpr int kChecksumFormatWithoutName = 1;
// A reader takes at most this much: a million numbered pieces' lines fit.
inline constexpr std::int64_t kChecksumTextLimit = 1 << 27;

struct PieceDigest {
    std::string name;
    Sha256Digest digest{};
};

struct ChecksumRecord {
    std::int64_t pieceSize = 0;
    std::int64_t joinedSize = 0;
    // The joined file's name as the split knew it; none in a version-1
    // file, which is then written without the lines of version 2.
    std::optional<std::string> joinedName;
    // The source's modification time, in nanoseconds since the epoch;
    // written only beside a name.
    std::optional<std::int64_t> sourceModifiedNs;
    // When the stored stream is an age file (joinedName then ends in
    // ".age"): the name of the file it deciphers into. Written only beside
    // a joined name.
    std::optional<std::string> agePlainName;
    std::optional<PasswordCheck> password;  // an encrypted set's check
    std::vector<PieceDigest> pieces;        // in piece order
    // The recovery volumes, then their index, when the split left them.
    std::vector<PieceDigest> recovery;
};

// The layout of the set the record describes.
inline PieceLayout LayoutOf(const ChecksumRecord& record) {
    return PieceLayout(record.pieceSize, record.joinedSize);
}

// The file's text for a record whose counts agree.
std::string BuildChecksumText(const ChecksumRecord& record);

enum class ChecksumError {
    kNone,
    kTooLarge,            // longer than kChecksumTextLimit
    kNotChecksumFile,     // the first line is not ours
    kUnsupportedVersion,  // written by a later version of the format
    kTruncated,           // fewer piece lines than counted, or a last line cut short
    kBadHeader,           // a '#' line missing, out of order or malformed
    kBadPasswordLimits,   // limits weaker or far stronger than any split uses
    kBadLine,             // a piece line that is not hex digits, two spaces and a name
    kBadName,             // a name that cannot name a file in the set's folder
    kCountMismatch,       // more piece lines than counted, or a count the sizes deny
};

struct ChecksumParse {
    ChecksumError error = ChecksumError::kNone;
    std::int64_t line = 0;  // the line (from 1) where the fault was found
    ChecksumRecord record;
    bool ok() const { return error == ChecksumError::kNone; }
};

// Reads the whole text; accepts only what BuildChecksumText could have
// written.
ChecksumParse ParseChecksumText(std::string_view text);

}  // namespace cleavix
