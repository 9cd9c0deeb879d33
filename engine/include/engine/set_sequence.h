#pragma once
// The names a set file's record gives its pieces, in order: what both the
// scan for the pieces and the check of a checksum file walk.

#include <cstdint>

#include "engine/piece_sequence.h"
#include "engine/set_file.h"

namespace cleavix {

// The sequence a set's record names: numbered, or scrambled from `seedName`.
PieceSequence SetSequence(const SetFileRecord& record);

// How many names the sequence may walk before it would repeat a name.
std::int64_t SequenceLimit(const SetFileRecord& record);

}  // namespace cleavix
