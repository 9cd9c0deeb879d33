#pragma once
// Checksums of streams of bytes (a set's pieces, the recovery set's source
// files), computed on a pool's threads beside the copy that moves them.
// The copy hands each stream's bytes in order, block by block, and ends
// it; each stream goes whole to one thread, so its blocks are hashed in
// order without any hand-over between threads, while other streams are
// hashed side by side on the other threads. A stream goes to the thread
// with the least bytes waiting, so that many small ones spread.
//
// `Kind` says what is computed: its `State` is fed with
// `Update(data, size)`, its `Finish(state, length)` gives the `Result` of a
// stream `length` bytes long, and its `Ok(state)` whether that result
// could be computed.

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "thread_pool.h"

namespace cleavix {

template <class Kind>
class BlockHasher {
  public:
    using State = typename Kind::State;
    using Result = typename Kind::Result;

    explicit BlockHasher(int threads = EngineThreadCount(), Kind kind = {})
        : kind_(std::move(kind)),
          queued_(static_cast<std::size_t>(std::max(1, threads))),
          pool_(std::max(1, threads)) {}
    // Hashes what was handed in, then ends the threads.
    ~BlockHasher() = default;
    BlockHasher(const BlockHasher&) = delete;
    BlockHasher& operator=(const BlockHasher&) = delete;

    // Appends `size` bytes at `data` to stream `stream` (numbered from 0;
    // several may be under way at once). They lie in memory that `owner`
    // keeps alive; nobody may change them until the hasher lets go of
    // `owner` (a writer may read them meanwhile).
    void Add(std::size_t stream, std::shared_ptr<const char> owner, const char* data,
             std::size_t size) {
        if (size == 0) return;
        Open& open = OpenOf(stream);
        Queue(open.thread, size);
        pool_.Submit(open.thread, [this, state = open.state, owner = std::move(owner), data, size,
                                   thread = open.thread]() mutable {
            state->Update(data, size);
            owner.reset();  // the block may go back to its pool now
            Done(thread, size);
        });
    }
    // Ends stream `stream`, `length` bytes long.
    void End(std::size_t stream, std::uint64_t length) {
        Open open = OpenOf(stream);
        opened_.erase(stream);
        {
            std::lock_guard lock(resultsMutex_);
            if (results_.size() <= stream) {
                results_.resize(stream + 1);
                done_.resize(stream + 1, false);
                failed_.resize(stream + 1, false);
            }
            ++ended_;
        }
        Queue(open.thread, kEndWeight);
        pool_.Submit(open.thread, [this, state = open.state, stream, length, thread = open.thread] {
            const Result result = kind_.Finish(*state, length);
            const bool ok = kind_.Ok(*state);
            {
                std::lock_guard lock(resultsMutex_);
                results_[stream] = result;
                done_[stream] = true;
                ++stored_;
                failed_[stream] = !ok;
                anyFailed_ = anyFailed_ || !ok;
            }
            changed_.notify_all();
            Done(thread, kEndWeight);
        });
    }

    // The same for streams handed in one after another: the bytes of the
    // current one, and its end; its number, from 0.
    void Add(std::shared_ptr<const char> owner, const char* data, std::size_t size) {
        Add(next_, std::move(owner), data, size);
    }
    std::int64_t EndPiece() {
        End(next_, 0);
        return static_cast<std::int64_t>(next_++);
    }

    bool Ready(std::int64_t stream) {
        std::lock_guard lock(resultsMutex_);
        return stream >= 0 && static_cast<std::size_t>(stream) < done_.size() &&
               done_[static_cast<std::size_t>(stream)];
    }
    // Waits until the stream, one ended already, is hashed.
    Result Wait(std::int64_t stream) {
        std::unique_lock lock(resultsMutex_);
        const auto i = static_cast<std::size_t>(stream);
        changed_.wait(lock, [&] { return done_[i]; });
        return results_[i];
    }
    // Waits for every ended stream; their results by number.
    std::vector<Result> Results() {
        std::unique_lock lock(resultsMutex_);
        changed_.wait(lock, [&] { return stored_ == ended_; });
        return results_;
    }
    // Every result stored so far could be computed (a checksum library
    // that cannot have its memory fails a stream, whose result is then
    // no checksum of its bytes). Callers fail as when the bytes could not
    // be read.
    bool ok() {
        std::lock_guard lock(resultsMutex_);
        return !anyFailed_;
    }
    // The result of this stream, one hashed already, is no checksum.
    bool Failed(std::int64_t stream) {
        std::lock_guard lock(resultsMutex_);
        return failed_[static_cast<std::size_t>(stream)];
    }

  private:
    // What ending a stream costs a thread, counted as if it were data, so
    // that many tiny streams still spread over the threads.
    static constexpr std::size_t kEndWeight = 4096;

    struct Open {
        int thread = 0;
        std::shared_ptr<State> state;  // touched only on its thread
    };

    Open& OpenOf(std::size_t stream) {
        auto found = opened_.find(stream);
        if (found != opened_.end()) return found->second;
        Open open;
        open.state = std::make_shared<State>();
        std::size_t least = SIZE_MAX;
        for (std::size_t t = 0; t < queued_.size(); ++t) {
            const std::size_t waiting = queued_[t].load(std::memory_order_relaxed);
            if (waiting < least) {
                least = waiting;
                open.thread = static_cast<int>(t);
            }
        }
        return opened_.emplace(stream, std::move(open)).first->second;
    }
    void Queue(int thread, std::size_t weight) {
        queued_[static_cast<std::size_t>(thread)].fetch_add(weight, std::memory_order_relaxed);
    }
    void Done(int thread, std::size_t weight) {
        queued_[static_cast<std::size_t>(thread)].fetch_sub(weight, std::memory_order_relaxed);
    }

    const Kind kind_;
    std::vector<std::atomic<std::size_t>> queued_;  // bytes waiting, by thread
    std::unordered_map<std::size_t, Open> opened_;  // only the handing-in thread touches it
    std::size_t next_ = 0;

    std::mutex resultsMutex_;
    std::condition_variable changed_;
    std::vector<Result> results_;
    std::vector<bool> done_;
    std::size_t ended_ = 0;
    std::size_t stored_ = 0;
    std::vector<bool> failed_;
    bool anyFailed_ = false;

    ThreadPool pool_;  // goes first, hashing what was handed in
};

}  // namespace cleavix
