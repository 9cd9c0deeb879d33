#include "age/stream_layout.h"

#include "age/format.h"

namespace cleavix::age {

std::uint64_t StreamLayout::ChunkCount(std::uint64_t plainSize) {
    return plainSize == 0 ? 1 : (plainSize - 1) / kChunkPlainSize + 1;
}

std::uint64_t StreamLayout::SealedSize(std::uint64_t plainSize) const {
    return headSize_ + plainSize + ChunkCount(plainSize) * kChunkTagSize;
}

std::optional<std::uint64_t> StreamLayout::PlainSize(std::uint64_t sealedSize) const {
    if (sealedSize < headSize_ + kChunkTagSize) return std::nullopt;
    const std::uint64_t payload = sealedSize - headSize_;
    const std::uint64_t full = payload / kChunkSealedSize;
    const std::uint64_t rest = payload % kChunkSealedSize;
    if (rest == 0) return full * kChunkPlainSize;
    // A short last chunk holds at least one byte, unless it is the only one.
    if (rest < kChunkTagSize || (rest == kChunkTagSize && full > 0)) return std::nullopt;
    return full * kChunkPlainSize + (rest - kChunkTagSize);
}

std::uint64_t StreamLayout::SealedOffset(std::uint64_t plainOffset) const {
    return headSize_ + plainOffset + ChunkOfPlainOffset(plainOffset) * kChunkTagSize;
}

std::optional<std::uint64_t> StreamLayout::PlainOffset(std::uint64_t sealedOffset) const {
    if (sealedOffset < headSize_) return std::nullopt;
    const std::uint64_t payload = sealedOffset - headSize_;
    const std::uint64_t within = payload % kChunkSealedSize;
    if (within >= kChunkPlainSize) return std::nullopt;  // in the tag
    return payload / kChunkSealedSize * kChunkPlainSize + within;
}

std::uint64_t StreamLayout::ChunkOfSealedOffset(std::uint64_t sealedOffset) const {
    return sealedOffset < headSize_ ? 0 : (sealedOffset - headSize_) / kChunkSealedSize;
}

std::uint64_t StreamLayout::ChunkOfPlainOffset(std::uint64_t plainOffset) {
    return plainOffset / kChunkPlainSize;
}

ChunkPlace StreamLayout::Chunk(std::uint64_t index, std::uint64_t plainSize) const {
    ChunkPlace place;
    place.index = index;
    place.last = index + 1 == ChunkCount(plainSize);
    place.plainBegin = index * kChunkPlainSize;
    place.plainSize = place.last ? plainSize - place.plainBegin : kChunkPlainSize;
    place.sealedBegin = headSize_ + index * kChunkSealedSize;
    place.sealedSize = place.plainSize + kChunkTagSize;
    return place;
}

}  // namespace cleavix::age
