#pragma once
// Writes a set's recovery volumes and their index from the pieces as they
// lie written in the set's folder. The format identifies each piece by the
// MD5 of its first 16 KiB and orders the pieces, and so the constants of
// the code, by those identities: the heads of all pieces are read first,
// then every piece once, each block of it multiplied into the volumes'
// accumulators on several threads while other threads take its checksums.
// When the accumulators of every volume do not fit the memory budget, the
// pieces are read again for each group of volumes that does. A split that
// computed the first volumes as it wrote the pieces hands them in, with
// what it learnt of each piece, and only the volumes beyond them are
// computed from the written pieces; the split's volumes may already lie in
// their files but for each one's header and closing packets.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/status.h"
#include "engine/checksum_file.h"
#include "engine/engine_context.h"
#include "par2_packets.h"
#include "recovery_sums.h"
#include "volume_files_behind.h"

namespace cleavix {

struct RecoveryPiece {
    std::string name;
    std::int64_t size = 0;
};

// What the split's own pass over the pieces found: each piece that holds
// data as a source file, checksums and all, in piece order; their
// constants' exponents; and the slices of the volumes from 0 on, let go
// of once written, so that the passes for the rest have the memory.
struct RecoveryFirstPass {
    RecoveryFirstPass() = default;
    // The files' writing thread ends before the sums whose slices it
    // writes from go.
    ~RecoveryFirstPass();
    RecoveryFirstPass(const RecoveryFirstPass&) = delete;
    RecoveryFirstPass& operator=(const RecoveryFirstPass&) = delete;

    std::vector<Par2File> files;
    std::vector<std::uint32_t> exponents;
    // The volumes' files written as the sums go, or null; declared before
    // the sums, whose hashing thread hands them its stripes, so as to
    // outlive it.
    std::unique_ptr<VolumeFilesBehind> behind;
    std::unique_ptr<RecoverySums> sums;
};

struct RecoveryJob {
    std::string folder;                 // where the pieces are and the volumes go; ends with '/'
    std::vector<RecoveryPiece> pieces;  // the set's pieces in order
    std::int64_t volumes = 0;
    unsigned mode = 0644;  // of the files made
    bool sync = false;     // each file on stable storage before the next
    std::int64_t memoryBudget = 0;
    RecoveryFirstPass* firstPass = nullptr;  // or null: every volume from the pieces
    // Called before each file is created with its name and size: the
    // removable destination asks for the medium it goes onto. Ok to go on.
    std::function<Status(const std::string& name, std::int64_t bytes)> beforeFile;
    // Called when a file ran out of room while created, written or synced
    // (IsMediumFull), after any partial copy was removed: the removable
    // destination asks for another medium, and the file is written again
    // there. Ok to go on; without it the write fails.
    std::function<Status(const std::string& name, std::int64_t bytes)> afterNoRoom;
};

// The slice size of a set split into `pieceSize` pieces from `joinedSize`
// bytes: its first piece's size rounded up to a multiple of 4.
std::int64_t RecoverySliceSize(std::int64_t pieceSize, std::int64_t joinedSize);

// The bytes of one volume of a set of pieces of these names (those that
// hold data) and slices of `sliceSize`.
std::int64_t RecoveryVolumeBytes(std::int64_t sliceSize, const std::vector<std::string>& names);

// Writes the volumes, then the index, created new, and appends their
// digests (as stored) to `written`, or says why they could not be. Empty
// pieces are left out of the set; with no data at all nothing is written.
[[nodiscard]] Status WriteRecoveryFiles(EngineContext& ctx, const RecoveryJob& job,
                                        std::vector<PieceDigest>* written);

}  // namespace cleavix
