#pragma once
// The volumes of the pieces' own pass, created before the pieces' bytes
// go by and written a stripe of their slices at a time as the sums finish
// each, so that the data reach the page cache while the pieces are still
// being made rather than all after the last one. Each file's header, which
// holds the packet's hash and so is known only at the end, and the set's
// critical packets after the slice are what is left for the end. A file
// that is not finished is only part of a volume and goes again.

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "common/status.h"
#include "par2_packets.h"
#include "platform/file_system.h"

namespace cleavix {

class VolumeFilesBehind {
  public:
    // The files go into `folder`, which ends with '/'.
    VolumeFilesBehind(FileSystem& files, std::string folder);
    ~VolumeFilesBehind();
    VolumeFilesBehind(const VolumeFilesBehind&) = delete;
    VolumeFilesBehind& operator=(const VolumeFilesBehind&) = delete;

    // Creates the files new with `mode`; a failure once those made are
    // removed again. When one of them cannot be written at offsets, none is
    // kept and *placed is false: the volumes are then written at the end.
    [[nodiscard]] Status Create(const std::vector<std::string>& names, unsigned mode, bool* placed);

    // `size` bytes of volume e's slice from `offset`, which stay as they
    // are until Drain, handed to a thread of the files' own: the thread
    // that finishes the stripes goes on with the next while the system
    // copies this one. On one thread at a time. The first failure of a
    // file is told by Finish.
    void WriteSlice(std::size_t e, std::int64_t offset, const char* data, std::size_t size);
    // Returns once every slice handed in is written.
    void Drain();

    // After Drain: volume e's header before its slice of `sliceSize`
    // bytes and `tail` after it, then the file closed. Several threads may
    // finish files of their own.
    [[nodiscard]] Status Finish(std::size_t e, std::string_view header, std::int64_t sliceSize,
                                std::string_view tail);

    // Every file from now on the job's own to keep or remove, like the
    // pieces.
    void Keep() { kept_ = true; }
    // Removes every file not kept: the notices of those that stay.
    [[nodiscard]] Status Remove();

    const std::vector<std::string>& names() const { return names_; }
    bool kept() const { return kept_; }

  private:
    struct Write {
        std::size_t e;
        std::int64_t offset;
        const char* data;
        std::size_t size;
    };
    void Run();
    // Ends the writing thread; with `drop` the writes still waiting are
    // let go.
    void Stop(bool drop);

    FileSystem& files_;
    std::string folder_;
    std::vector<std::string> names_;
    std::vector<std::unique_ptr<WritableFile>> open_;
    std::vector<int> errors_;  // each file's first failed write, or 0
    bool kept_ = false;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Write> waiting_;
    bool ending_ = false;
    bool dropping_ = false;
    std::thread writer_;
};

// Where a Recovery Slice packet's data begin in its volume: after the
// packet's header and the exponent.
inline constexpr std::int64_t kVolumeSliceAt = static_cast<std::int64_t>(kPar2HeaderSize) + 4;

}  // namespace cleavix
