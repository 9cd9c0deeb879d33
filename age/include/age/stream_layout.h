#pragma once
// Where plaintext bytes sit in a sealed stream and back, for streams of any
// size (offsets are 64-bit throughout). Offsets in the sealed stream count
// from its first byte, the head included; the head is `headSize` bytes.
//
// A split cuts pieces at any sealed offset; a thread that starts mid-chunk
// takes the whole chunk it needs, from ChunkOfSealedOffset and Chunk.

#include <cstdint>
#include <optional>

namespace cleavix::age {

struct ChunkPlace {
    std::uint64_t index = 0;
    std::uint64_t plainBegin = 0;
    std::uint64_t plainSize = 0;
    std::uint64_t sealedBegin = 0;
    std::uint64_t sealedSize = 0;
    bool last = false;
};

class StreamLayout {
  public:
    explicit StreamLayout(std::uint64_t headSize) : headSize_(headSize) {}

    std::uint64_t headSize() const { return headSize_; }

    // At least one: a stream of no bytes has one empty chunk.
    static std::uint64_t ChunkCount(std::uint64_t plainSize);
    // The whole stream's size, head included.
    std::uint64_t SealedSize(std::uint64_t plainSize) const;
    // The plaintext size that gives a stream of `sealedSize` bytes; nothing
    // when none does (a stream cut inside a tag or the head, or empty chunks).
    std::optional<std::uint64_t> PlainSize(std::uint64_t sealedSize) const;

    // Where plaintext byte `plainOffset` lies in the sealed stream.
    std::uint64_t SealedOffset(std::uint64_t plainOffset) const;
    // The plaintext byte at `sealedOffset`; nothing in the head or in a tag.
    std::optional<std::uint64_t> PlainOffset(std::uint64_t sealedOffset) const;

    // The chunk that holds the sealed byte at `sealedOffset` (0 within the
    // head, whose bytes come before chunk 0).
    std::uint64_t ChunkOfSealedOffset(std::uint64_t sealedOffset) const;
    static std::uint64_t ChunkOfPlainOffset(std::uint64_t plainOffset);
    // Chunk `index` of a stream of `plainSize` plaintext bytes (index below
    // ChunkCount(plainSize)).
    ChunkPlace Chunk(std::uint64_t index, std::uint64_t plainSize) const;

  private:
    std::uint64_t headSize_;
};

}  // namespace cleavix::age
