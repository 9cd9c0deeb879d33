#include "engine/set_sequence.h"

#include <limits>

namespace cleavix {

PieceSequence SetSequence(const SetFileRecord& record) {
    if (record.numberedNames) return PieceSequence::Numbered();
    return record.namesFromCp932 ? PieceSequence::ScrambledFromCp932(record.seedName)
                                 : PieceSequence::Scrambled(record.seedName);
}

std::int64_t SequenceLimit(const SetFileRecord& record) {
    return record.numberedNames ? std::numeric_limits<std::int64_t>::max()
                                : DistinctScrambledNames(record.seedName);
}

}  // namespace cleavix
