#pragma once
// Several threads that each move whole pieces: a piece's bytes are read,
// hashed and written by one thread through a small buffer of its own, while
// the other threads do the same with other pieces. A 100 MB piece is then
// one thread's work and ten of them are hashed side by side, without
// holding more than one buffer per thread.

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "thread_pool.h"

namespace cleavix {

// Small enough to stay in the processor's cache between the read and the
// write, large enough that system calls are few.
inline constexpr std::size_t kCrewBufferSize = 512 * 1024;

// One thread per processor, at least two (so that a 2-core machine still
// reads and hashes beside the writing) and at most `most`.
inline int CrewThreadCount(int most) {
    return EngineThreadCount(most);
}

class PieceCrew {
  public:
    // A piece's work, given the thread's buffer; false when it failed.
    using Work = std::function<bool(char* buffer, std::size_t size)>;

    PieceCrew(int threads, std::size_t bufferSize);
    // Waits for the work handed in, then ends the threads.
    ~PieceCrew();
    PieceCrew(const PieceCrew&) = delete;
    PieceCrew& operator=(const PieceCrew&) = delete;

    // Queues one piece's work of about `bytes` bytes, waiting while every
    // thread has some waiting already. Small pieces are handed over
    // together, a batch at a time, so that thousands of them do not cost
    // a hand-over each; a batch stops at its first failure. false, and
    // nothing queued, once any work has failed: the pieces after a failure
    // are not begun.
    bool Add(Work work, std::int64_t bytes);
    // Waits until all queued work is done; false when any of it failed.
    bool Finish();

  private:
    using Batch = std::vector<Work>;
    // One batch on a thread of the pool, the `order`th handed over.
    void Run(std::uint64_t order, Batch& batch);
    // Queues the batch being gathered.
    bool Hand();

    std::size_t bufferSize_;
    Batch gathering_;  // only the thread that adds touches it
    std::int64_t gatheredBytes_ = 0;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::size_t waiting_ = 0;  // batches queued and not yet begun
    bool failed_ = false;
    std::uint64_t handed_ = 0;  // batches handed over; only the adding thread counts
    // The first batch, in the order handed over, that failed.
    std::uint64_t firstFailed_ = UINT64_MAX;
    // Uninitialised, one per thread and made by it: every byte is read
    // into it before it is used.
    std::vector<std::unique_ptr<char[]>> buffers_;
    ThreadPool pool_;
    TaskGroup batches_;  // goes first, waiting for the batches
};

}  // namespace cleavix
