#pragma once
// Room on the removable medium in the drive: before a file goes onto it,
// the medium is measured, and while it cannot hold the file the user is
// asked for another one. The same full medium confirmed again is noticed
// and said so.

#include <cstdint>
#include <initializer_list>
#include <string>

#include "common/status.h"
#include "engine/engine_context.h"

namespace cleavix {

// What `bytes` take on a file system of `blockSize` blocks: whole blocks.
std::int64_t BytesOnMedium(std::int64_t bytes, std::int64_t blockSize);

class MediumRoom {
  public:
    MediumRoom(EngineContext& ctx, std::string folder) : ctx_(ctx), folder_(std::move(folder)) {}

    // Returns once the medium in the drive has room for files of these
    // sizes, asking for another medium while it has not; `full` says that
    // a write has just run out of room, which asks at once. Ok when there
    // is room (or it cannot be measured); else the failure when nobody put
    // another medium in, or Status::Cancelled() when the job was stopped
    // meanwhile. `changed` is set when the user was asked.
    [[nodiscard]] Status Ensure(std::initializer_list<std::int64_t> files, bool full,
                                bool* changed);

  private:
    EngineContext& ctx_;
    std::string folder_;
};

}  // namespace cleavix
