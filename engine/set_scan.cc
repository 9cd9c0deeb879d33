#include "engine/set_scan.h"

#include <limits>

#include "engine/piece_names.h"

namespace cleavix {

PieceSequence SetSequence(bool numbered, const std::string& seedName) {
    return numbered ? PieceSequence::Numbered() : PieceSequence::Scrambled(seedName);
}

std::int64_t SequenceLimit(bool numbered, const std::string& seedName) {
    return numbered ? std::numeric_limits<std::int64_t>::max() : DistinctScrambledNames(seedName);
}

SetScan ScanSet(FileSystem& files, const std::string& folder, bool numbered,
                const std::string& seedName) {
    SetScan scan;
    PieceSequence names = SetSequence(numbered, seedName);
    const std::int64_t limit = SequenceLimit(numbered, seedName);
    const auto usable = [&] { return names.number() <= limit && IsAcceptableName(names.name()); };
    bool missing = false;
    for (; usable(); names.Advance()) {
        const FileInfo info = files.Stat(folder + names.name());
        if (!info.exists()) {
            missing = true;
            break;
        }
        ++scan.pieces;
        scan.bytes += info.size;
    }
    // A walk that ran out of names has nothing beyond it to look at.
    for (int k = 0; missing && k < kPieceLookAhead; ++k) {
        names.Advance();
        if (!usable()) break;
        if (files.Stat(folder + names.name()).exists()) {
            scan.gap = true;
            break;
        }
    }
    return scan;
}

}  // namespace cleavix
