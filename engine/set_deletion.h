#pragma once
// What a join deletes when the user asked it to: only the files the set
// defines, each a regular file in the set's folder, and each whose digest
// the checksum file lists only when its bytes are still those. Names come
// from files anyone may have written; none of them decides alone.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/checksum_file.h"
#include "engine/engine_context.h"

namespace cleavix {

struct SetDeletion {
    std::string folder;   // the set's folder, ending with '/'
    std::string setFile;  // the set file as the user named it; empty: none of ours
    struct Piece {
        std::string name;
        std::int64_t size = 0;
        // Listed in the checksum file; read and matched by this join when
        // `matchedHere` is set, else read again before it goes.
        std::optional<Sha256Digest> digest;
        bool matchedHere = false;
    };
    std::vector<Piece> pieces;
    // The checksum file's record of the recovery volumes and their index,
    // and whether the checksum file itself goes.
    std::vector<PieceDigest> recovery;
    bool checksumFile = false;
    // Made by this join itself: the damaged pieces a rebuild kept aside
    // under NAME.1 when it put the rebuilt ones in their place.
    std::vector<std::string> madeByJoin;
};

// Every file is looked at before the first goes; one that does not pass
// (a link, not regular, other bytes than listed) or that then cannot be
// deleted keeps the rest, and the set and checksum files, with a notice.
// The joined file is whole either way: this never fails the join.
void DeleteJoinedSet(EngineContext& ctx, const SetDeletion& set);

}  // namespace cleavix
