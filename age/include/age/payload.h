#pragma once
// A whole payload (the chunks after the head) sealed or opened in memory,
// with each way a payload can be damaged told apart where the format allows.

#include <cstdint>
#include <span>
#include <vector>

#include "age/payload_key.h"

namespace cleavix::age {

[[nodiscard]] std::vector<std::uint8_t> SealPayload(const PayloadKey& key,
                                                    std::span<const std::uint8_t> plain);

enum class PayloadStatus {
    kOk,
    // The payload ends on a chunk boundary after a chunk that is not the
    // last: its last chunks were cut off (no chunk at all included).
    kLastChunkMissing,
    // The payload ends where no valid last chunk does: cut inside a chunk,
    // or its last chunk altered.
    kEndDamaged,
    // A chunk inside the payload does not authenticate as itself nor as a
    // neighbour: altered.
    kChunkForged,
    // A chunk is a copy of the one before it.
    kChunkRepeated,
    // A chunk is the one that belongs after it: chunks swapped or one left out.
    kChunkOutOfOrder,
    // A valid last chunk with more bytes after it.
    kTrailingData,
    // An empty last chunk after others, which no writer makes.
    kEmptyLastChunk,
};

struct PayloadResult {
    PayloadStatus status = PayloadStatus::kOk;
    // The chunk where it went wrong.
    std::uint64_t chunk = 0;
};

// Opens `sealed` into `plain` (replaced). `plain` holds only the chunks
// before the failing one when the result is not kOk.
[[nodiscard]] PayloadResult OpenPayload(const PayloadKey& key, std::span<const std::uint8_t> sealed,
                                        std::vector<std::uint8_t>* plain);

}  // namespace cleavix::age
