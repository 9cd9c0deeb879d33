#include "age_stream_opener.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <utility>

#include "age/chunk.h"
#include "age/format.h"
#include "age_set.h"

namespace cleavix {

AgeStreamOpener::AgeStreamOpener(const age::PayloadKey& key, std::uint64_t headSize, bool toStream,
                                 Sink sink)
    : key_(key),
      headLeft_(headSize),
      toStream_(toStream),
      sink_(std::move(sink)),
      sealed_(new std::uint8_t[age::kChunkSealedSize]),
      plain_(new std::uint8_t[age::kChunkPlainSize]) {}

Status AgeStreamOpener::Feed(const char* data, std::int64_t size, const std::string& piece) {
    if (held_ == 0) chunkPiece_ = piece;
    auto left = static_cast<std::uint64_t>(size);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(data);
    const std::uint64_t skipped = std::min(left, headLeft_);
    headLeft_ -= skipped;
    bytes += skipped;
    left -= skipped;
    while (left > 0) {
        // A full chunk with more after it: not the last.
        if (held_ == age::kChunkSealedSize) {
            if (Status opened = Open(false); !opened.ok()) return opened;
        }
        if (held_ == 0) chunkPiece_ = piece;
        const std::size_t take =
            static_cast<std::size_t>(std::min<std::uint64_t>(left, age::kChunkSealedSize - held_));
        std::memcpy(sealed_.get() + held_, bytes, take);
        held_ += take;
        bytes += take;
        left -= take;
    }
    return {};
}

Status AgeStreamOpener::Finish() {
    // Cut inside the head: no chunk at all.
    if (headLeft_ > 0) return Damaged();
    return Open(true);
}

Status AgeStreamOpener::Damaged() {
    damaged_ = true;
    return Status::Failed(AgeDamageMessage(chunkPiece_, toStream_));
}

Status AgeStreamOpener::Open(bool last) {
    const std::size_t plainSize = held_ < age::kChunkTagSize ? 0 : held_ - age::kChunkTagSize;
    if (held_ < age::kChunkTagSize ||
        !age::OpenChunk(key_, index_, last, {sealed_.get(), held_}, {plain_.get(), plainSize})) {
        return Damaged();
    }
    held_ = 0;
    ++index_;
    return sink_(reinterpret_cast<const char*>(plain_.get()), static_cast<std::int64_t>(plainSize));
}

}  // namespace cleavix
