#include "checksum_load.h"

#include <optional>

#include "batch_file.h"
#include "engine/piece_names.h"
#include "engine/set_file.h"
#include "engine/set_scan.h"
#include "engine/set_sequence.h"
#include "small_file.h"

namespace cleavix {
namespace {

// Its names are the set's, in order, and it is encrypted when the set is.
bool BelongsToSet(const ChecksumRecord& sums, const SetFileRecord& record) {
    if (sums.password.has_value() == record.noPassword) return false;
    const auto count = static_cast<std::int64_t>(sums.pieces.size());
    if (count > SequenceLimit(record)) return false;
    PieceSequence names = SetSequence(record);
    for (const PieceDigest& piece : sums.pieces) {
        if (piece.name != names.name()) return false;
        names.Advance();
    }
    return true;
}

// The set file keeps a name's spaces as '_' and a batch gives them back
// so: the names are alike when they are alike in that form.
bool SameJoinedName(std::string a, std::string b) {
    EncodeSpaces(a);
    EncodeSpaces(b);
    return a == b;
}

// Whether the pieces found beside the set file deny the sizes it counts.
// Only a whole set by the size rule can: pieces missing or of a size no
// split makes are this set's damage, for the checksum file to tell or to
// rebuild. Even a whole one may be the counted set cut short, and is taken
// so: every piece but the last found of its counted size, the last no
// longer, none past the count. A copy that stopped inside a piece, or
// pieces still on other media, look like that, and a join by sizes would
// take the part for the whole.
bool SizesDeny(const ChecksumRecord& sums, FileSystem& files, const std::string& folder,
               const SetFileRecord& record) {
    const SizeRuleScan scan = ScanBySizeRule(files, folder, record);
    if (!scan.complete() || !scan.irregular.empty()) return false;
    const PieceLayout layout = LayoutOf(sums);
    const auto found = static_cast<std::int64_t>(scan.sizes.size());
    if (found > layout.count()) return true;
    for (std::int64_t n = 1; n < found; ++n) {
        if (scan.sizes[static_cast<std::size_t>(n - 1)] != layout.SizeOf(n)) return true;
    }
    return scan.sizes.back() > layout.SizeOf(found);
}

// No name it lists may be one of the files the join keeps or writes: the
// joined file, the set file or the checksum file itself. A join deletes
// what the checksum file lists, so such a name would take the result with
// it.
bool ListsOwnFiles(const ChecksumRecord& sums, const SetFileRecord& record,
                   const std::string& setFileName) {
    const auto own = [&](const std::string& name) {
        return name == record.fileName || name == setFileName || name == kSetFileName ||
               name == kBatchFileName || name == kChecksumFileName;
    };
    for (const PieceDigest& piece : sums.pieces) {
        if (own(piece.name)) return true;
    }
    for (const PieceDigest& file : sums.recovery) {
        if (own(file.name)) return true;
    }
    return false;
}

}  // namespace

LoadedChecksums LoadChecksums(FileSystem& files, const std::string& folder,
                              const SetFileRecord& record, const std::string& setFileName) {
    LoadedChecksums loaded;
    const std::string path = folder + kChecksumFileName;
    // A link that leads nowhere is a checksum file that cannot be read, not
    // an older set.
    if (!files.Lstat(path).exists()) return loaded;
    const std::optional<std::string> text = ReadSmallFile(files, path, kChecksumTextLimit);
    if (!text) {
        loaded.state = ChecksumLoad::kDamaged;
        return loaded;
    }
    ChecksumParse parsed = ParseChecksumText(*text);
    if (!parsed.ok()) {
        loaded.state = ChecksumLoad::kDamaged;
        loaded.error = parsed.error;
        loaded.line = parsed.line;
        return loaded;
    }
    if (ListsOwnFiles(parsed.record, record, setFileName)) {
        loaded.state = ChecksumLoad::kDamaged;
        loaded.error = ChecksumError::kBadName;
        return loaded;
    }
    // A file that says whose it is and says another's is no damage of
    // this set: a copy of the program that knew no checksum file joined
    // its set and left it.
    const std::optional<std::string>& owner = parsed.record.joinedName;
    if (owner &&
        (!SameJoinedName(*owner, record.fileName) || !BelongsToSet(parsed.record, record) ||
         SizesDeny(parsed.record, files, folder, record))) {
        loaded.state = ChecksumLoad::kStale;
        return loaded;
    }
    if (!BelongsToSet(parsed.record, record)) {
        loaded.state = ChecksumLoad::kOtherSet;
        return loaded;
    }
    loaded.state = ChecksumLoad::kLoaded;
    loaded.record = std::move(parsed.record);
    return loaded;
}

}  // namespace cleavix
