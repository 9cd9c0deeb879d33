#include "age/payload.h"

#include <optional>

#include "age/chunk.h"
#include "age/format.h"
#include "age/stream_layout.h"
#include "chunk_cipher.h"

namespace cleavix::age {
namespace {

// Whether `sealed` opens as chunk `index` with flag `last`; a scratch buffer
// takes the plaintext, as only the answer is wanted.
bool OpensAs(const PayloadKey& key, std::uint64_t index, bool last,
             std::span<const std::uint8_t> sealed) {
    if (sealed.size() < kChunkTagSize) return false;
    std::vector<std::uint8_t> scratch(sealed.size() - kChunkTagSize);
    return OpenChunk(key, index, last, sealed, scratch);
}

// Why chunk `index`, which did not open in its place, is wrong: a copy of the
// one before, the one after (swapped, or one left out), or altered. A few
// more openings on the failure path only.
PayloadStatus MisplacedOrForged(const PayloadKey& key, std::uint64_t index,
                                std::span<const std::uint8_t> sealed) {
    if (index > 0 && OpensAs(key, index - 1, false, sealed)) return PayloadStatus::kChunkRepeated;
    if (OpensAs(key, index + 1, false, sealed) || OpensAs(key, index + 1, true, sealed)) {
        return PayloadStatus::kChunkOutOfOrder;
    }
    return PayloadStatus::kChunkForged;
}

}  // namespace

std::vector<std::uint8_t> SealPayload(const PayloadKey& key, std::span<const std::uint8_t> plain) {
    const StreamLayout layout(0);
    std::vector<std::uint8_t> sealed(layout.SealedSize(plain.size()));
    for (std::uint64_t i = 0; i < StreamLayout::ChunkCount(plain.size()); ++i) {
        const ChunkPlace place = layout.Chunk(i, plain.size());
        const bool sealedOne =
            SealChunk(key, i, place.last, plain.subspan(place.plainBegin, place.plainSize),
                      std::span(sealed).subspan(place.sealedBegin, place.sealedSize));
        // The layout gives every chunk a size SealChunk takes.
        if (!sealedOne) return {};
    }
    return sealed;
}

PayloadResult OpenPayload(const PayloadKey& key, std::span<const std::uint8_t> sealed,
                          std::vector<std::uint8_t>* plain) {
    plain->clear();
    plain->reserve(sealed.size());
    std::uint64_t index = 0;
    std::size_t at = 0;
    for (;; ++index) {
        const std::size_t left = sealed.size() - at;
        if (left == 0) return {PayloadStatus::kLastChunkMissing, index};
        const std::span<const std::uint8_t> chunk =
            sealed.subspan(at, std::min(left, kChunkSealedSize));
        const bool atEnd = chunk.size() == left;
        const std::size_t before = plain->size();
        plain->resize(before + (chunk.size() >= kChunkTagSize ? chunk.size() - kChunkTagSize : 0));
        const std::span<std::uint8_t> out = std::span(*plain).subspan(before);

        if (atEnd) {
            if (OpenChunk(key, index, true, chunk, out)) return {PayloadStatus::kOk, index};
            // A genuine chunk, but not the last: what it holds is kept.
            if (OpenChunk(key, index, false, chunk, out)) {
                return {PayloadStatus::kLastChunkMissing, index + 1};
            }
            plain->resize(before);
            if (chunk.size() == kChunkTagSize && index > 0 &&
                OpenChunkBytes(key, index, true, chunk, {})) {
                return {PayloadStatus::kEmptyLastChunk, index};
            }
            return {PayloadStatus::kEndDamaged, index};
        }
        if (!OpenChunk(key, index, false, chunk, out)) {
            plain->resize(before);
            if (OpensAs(key, index, true, chunk)) return {PayloadStatus::kTrailingData, index};
            return {MisplacedOrForged(key, index, chunk), index};
        }
        at += chunk.size();
    }
}

}  // namespace cleavix::age
