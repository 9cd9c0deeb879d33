#pragma once
// A stream of unknown size (a pipe) read as the age stream sealed from it
// (docs/age.md): the head, then each 64 KiB chunk sealed once it is known
// whether it is the last. A full chunk is held back until the next one
// has begun or the stream has ended, so the last chunk carries its flag.

#include <cstdint>
#include <vector>

#include "age/head.h"
#include "platform/file_system.h"

namespace cleavix {

class SealingStream : public ReadableFile {
  public:
    // `plain` is read in order, and outlives the stream.
    SealingStream(ReadableFile& plain, age::SealedHead head);

    ReadResult Read(char* data, std::int64_t size) override;
    IoStatus Close() override { return plain_.Close(); }

  private:
    // The next sealed bytes into ready_: false at the end or a failure.
    bool Advance();
    // `chunk` filled from the plain stream up to a whole chunk; short only
    // at its end. False on a failure, kept in error_.
    bool Fill(std::vector<std::uint8_t>& chunk);

    ReadableFile& plain_;
    age::PayloadKey key_;
    std::vector<std::uint8_t> ready_;  // sealed bytes not yet read
    std::size_t readyAt_ = 0;
    std::vector<std::uint8_t> current_;  // the chunk to seal next
    std::vector<std::uint8_t> next_;     // the one after it, which tells whether it is the last
    bool begun_ = false;                 // current_ has been read
    bool ended_ = false;                 // the last chunk is in ready_
    std::uint64_t index_ = 0;            // current_'s number
    int error_ = 0;
};

}  // namespace cleavix
