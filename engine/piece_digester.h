#pragma once
// The digests of a set's pieces, computed beside the copy that moves their
// bytes: each piece is one SHA-256 stream of a BlockHasher, handed in one
// after another (Add, EndPiece). Pieces are independent, so a set of many
// pieces keeps every thread busy, and one large piece is hashed as fast as
// one thread can.

#include <cstdint>

#include "block_hasher.h"
#include "engine/sha256.h"

namespace cleavix {

// One thread per processor, and at least two, so that hashing overlaps
// with reading and writing even on the smallest machine.
inline int DigestThreadCount() {
    return EngineThreadCount();
}

struct PieceSha256 {
    using State = Sha256;
    using Result = Sha256Digest;
    Result Finish(State& sha, std::uint64_t /*length*/) const { return sha.Final(); }
    bool Ok(const State& sha) const { return sha.ok(); }
};

using PieceDigester = BlockHasher<PieceSha256>;

}  // namespace cleavix
