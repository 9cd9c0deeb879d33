#pragma once
// One chunk of the payload, sealed or opened on its own: its nonce is its
// number and whether it is the last, so any thread can take any chunk.
//
// A chunk holds kChunkPlainSize bytes of plaintext, the last chunk from 1 to
// kChunkPlainSize; only a stream of no bytes has an empty chunk, its only one.
// A sealed chunk is its plaintext followed by a 16-byte tag.

#include <cstdint>
#include <memory>
#include <span>

#include "age/payload_key.h"

namespace cleavix::age {

// Seals `plain` as chunk `index` into `out`, which holds plain.size() +
// kChunkTagSize bytes. False when the sizes break the rules above.
[[nodiscard]] bool SealChunk(const PayloadKey& key, std::uint64_t index, bool last,
                             std::span<const std::uint8_t> plain, std::span<std::uint8_t> out);

// Seals chunk after chunk under one key, as SealChunk does, on one thread
// at a time: the cipher is looked up and keyed once, and each chunk only
// sets its nonce, which on 64 KiB chunks saves a context made, looked up
// and freed each time.
class ChunkSealer {
  public:
    explicit ChunkSealer(const PayloadKey& key);
    ~ChunkSealer();
    ChunkSealer(const ChunkSealer&) = delete;
    ChunkSealer& operator=(const ChunkSealer&) = delete;

    // As SealChunk; `out` may lie over `plain`, byte for byte.
    [[nodiscard]] bool Seal(std::uint64_t index, bool last, std::span<const std::uint8_t> plain,
                            std::span<std::uint8_t> out);

  private:
    struct State;
    std::unique_ptr<State> state_;
};

// Opens sealed chunk `index` into `out`, which holds sealed.size() -
// kChunkTagSize bytes. False when the chunk does not authenticate as that
// chunk with that flag (altered, out of place, or the other flag), or when
// the sizes break the rules; `out` then holds nothing to use.
[[nodiscard]] bool OpenChunk(const PayloadKey& key, std::uint64_t index, bool last,
                             std::span<const std::uint8_t> sealed, std::span<std::uint8_t> out);

}  // namespace cleavix::age
