#pragma once
// An age stream deciphered as it comes, for the routes that move the pieces
// one after another: the head skipped, each chunk gathered and opened once
// it is whole, and its plaintext handed on. Whether a chunk is the last is
// known only from what follows it, as age itself reads a stream, so a full
// chunk is held until the next byte comes or the stream ends: at most one
// chunk of memory, whatever the size.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "age/payload_key.h"
#include "common/status.h"

namespace cleavix {

class AgeStreamOpener {
  public:
    // Where each chunk's plaintext goes: a failed write's status stops the
    // stream.
    using Sink = std::function<Status(const char* data, std::int64_t size)>;

    // `toStream`: the plaintext goes out into a stream, which cannot be
    // taken back (a joined file goes, and the failure says the pieces stay).
    AgeStreamOpener(const age::PayloadKey& key, std::uint64_t headSize, bool toStream, Sink sink);

    // The next `size` bytes of the stored stream, from the piece `piece`.
    // A chunk that does not open fails, naming the piece it starts in.
    [[nodiscard]] Status Feed(const char* data, std::int64_t size, const std::string& piece);
    // The stream has ended: the chunk held is the last, and must open so.
    [[nodiscard]] Status Finish();

    // After a failure: a chunk did not open (rather than a write failing).
    bool damaged() const { return damaged_; }
    // The piece where that chunk starts.
    const std::string& damagedPiece() const { return chunkPiece_; }

  private:
    Status Open(bool last);
    Status Damaged();

    age::PayloadKey key_;
    std::uint64_t headLeft_;
    bool toStream_;
    Sink sink_;
    std::unique_ptr<std::uint8_t[]> sealed_;  // one chunk, as stored
    std::unique_ptr<std::uint8_t[]> plain_;   // its plaintext
    std::size_t held_ = 0;
    std::uint64_t index_ = 0;
    std::string chunkPiece_;  // where the chunk held starts
    bool damaged_ = false;
};

}  // namespace cleavix
