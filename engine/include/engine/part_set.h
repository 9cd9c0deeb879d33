#pragma once
// Sets made by other splitters and archivers, joined in order into NAME:
// NAME.001, NAME.002, ... (three digits at least; NAME.1000 follows
// NAME.999), or what GNU split writes for the prefix "NAME.": NAME.00,
// NAME.01, ... or NAME.000, ... from 0 (-d), NAME.aa, NAME.ab, ... (letters),
// of the width given with -a or, without it, of width 2 widening as split
// does when the suffixes run out. They have no set file, no password and no
// scrambled names. Such splitters write no empty last piece, so a set whose
// last piece is as large as the others may go on; a coreutils checksum file
// beside the pieces (NAME.sha256 or NAME.sha256sum, naming the pieces or the
// joined file) settles it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/checksum_file.h"
#include "engine/sha256.h"
#include "platform/file_system.h"

namespace cleavix {

// Whether `name` (without folder) names a piece of such a set, any piece,
// so that the join takes the set from it: a name, a dot, and 2 to 18 digits
// or 2 to 12 small letters. ".set" and ".bat" are left to the set files
// ("info.set", "auto.bat" and renamed ones), digits and letters of one are
// taken by too many other files (".1", ".c") to mean a piece.
bool IsFirstPartName(std::string_view name);

// The name of piece `number` (from 1) of the set NAME.001, ... joined into
// `stem`.
std::string PartName(const std::string& stem, std::int64_t number);

enum class PartSetFault {
    kNone,
    kMissing,         // a piece before a later one is not there (a gap)
    kWrongSize,       // a piece larger than the first, or of another size before the last
    kNotRegular,      // a piece that is no regular file
    kChecksumDiffer,  // the checksum file names pieces that are not the ones here
};

struct PartSetScan {
    std::string joinedName;  // NAME, a piece's name without its last dot and suffix
    std::vector<std::string> names;
    std::vector<std::int64_t> sizes;
    std::int64_t bytes = 0;
    PartSetFault fault = PartSetFault::kNone;
    std::string faultName;  // the piece (or checksum file) the fault is about
    // The checksum file used, if any, and what it holds for this set.
    std::string checksumName;
    std::vector<PieceDigest> pieceDigests;  // one per piece, in order
    std::optional<Sha256Digest> joinedDigest;
    // The last piece is as large as the others and no checksum file proves
    // the set whole: a further piece may be missing.
    bool mayGoOn = false;
    std::string nextName;  // the name such a piece would have
    bool ok() const { return fault == PartSetFault::kNone; }
};

// Finds the set of the piece `pieceName` in `folder` (ending with '/') from
// its true first piece, which need not be the one named: NAME.000 before
// NAME.001. Judges the pieces by their sizes and by the checksum file
// beside them. A set whose first piece is not there fails as missing it.
PartSetScan ScanPartSet(FileSystem& files, const std::string& folder, const std::string& pieceName);

// The message for a fault of the scan (kNone: empty).
std::string PartSetFaultMessage(const PartSetScan& scan);

}  // namespace cleavix
