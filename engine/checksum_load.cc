#include "checksum_load.h"

#include <optional>

#include "batch_file.h"
#include "engine/set_file.h"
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
    if (!BelongsToSet(parsed.record, record)) {
        loaded.state = ChecksumLoad::kOtherSet;
        return loaded;
    }
    loaded.state = ChecksumLoad::kLoaded;
    loaded.record = std::move(parsed.record);
    return loaded;
}

}  // namespace cleavix
