#pragma once
// The checksums that the recovery volumes' format keeps of each source
// file, computed on threads of their own beside the recovery arithmetic:
// each file's MD5, and the MD5 and CRC-32 of the file padded with zeros to
// the slice size. Each file's blocks are handed in in order (several files
// may be under way at once); each file goes whole to one thread, so its
// blocks are hashed in order.

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "md5.h"

namespace cleavix {

struct SliceDigests {
    Md5Digest md5{};
    Md5Digest sliceMd5{};
    std::uint32_t sliceCrc = 0;
};

// One file's checksums, fed its bytes in order on one thread.
class SliceChecksum {
  public:
    SliceChecksum();
    void Update(const char* data, std::size_t size);
    // The file's digests once all its `length` bytes are in, padded with
    // zeros to `sliceSize`.
    SliceDigests Finish(std::uint64_t length, std::uint64_t sliceSize);

  private:
    Md5 md5_;
    std::uint32_t crc_;
};

class SliceHasher {
  public:
    SliceHasher(int threads, std::uint64_t sliceSize);
    ~SliceHasher();
    SliceHasher(const SliceHasher&) = delete;
    SliceHasher& operator=(const SliceHasher&) = delete;

    // Appends bytes to file `file` (numbered from 0, handed in in order),
    // which lie in memory that `owner` keeps alive and unchanged.
    void Add(std::size_t file, std::shared_ptr<const char> owner, const char* data,
             std::size_t size);
    // Ends file `file`, `length` bytes long.
    void End(std::size_t file, std::uint64_t length);
    // Waits for every ended file; their checksums by file number.
    std::vector<SliceDigests> Results();

  private:
    struct Task {
        std::shared_ptr<const char> owner;  // null: the end of the file
        const char* data = nullptr;
        std::size_t size = 0;
        std::size_t file = 0;
        std::uint64_t length = 0;
    };
    struct Lane {
        std::mutex mutex;
        std::condition_variable work;
        std::deque<Task> tasks;
        bool stopping = false;
        std::thread thread;
    };

    void Run(Lane& lane);
    void Push(Task task);

    std::uint64_t sliceSize_;
    std::vector<std::unique_ptr<Lane>> lanes_;
    std::mutex resultsMutex_;
    std::condition_variable stored_;
    std::vector<SliceDigests> results_;
    std::size_t ended_ = 0;
    std::size_t storedCount_ = 0;
};

}  // namespace cleavix
