#pragma once
// The engine's worker threads: a fixed set, each with a queue of its own.
// A task goes to a chosen thread, where it runs after the tasks queued
// there before it (a stream hashed block by block stays in order on one
// thread), or to whichever thread is free first. Every crew, digester and
// hasher of a job runs on a pool of its own, sized for it, so that a task
// that waits for the job (a hash following the writer, a reader waiting for
// a free block) never holds up another crew's work.

#include <climits>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

namespace cleavix {

// How many threads a crew or hasher runs: one per processor, at least two
// (so that reading and hashing overlap with writing even on a single
// processor), at most `most`. The one place the engine's thread counts
// come from.
int EngineThreadCount(int most = INT_MAX);

template <class T>
class Pending;

namespace pool_detail {

// What a task leaves for its Pending handle.
template <class T>
struct Outcome {
    std::mutex mutex;
    std::condition_variable done;
    std::optional<T> value;
};

}  // namespace pool_detail

class ThreadPool {
  public:
    using Task = std::function<void()>;

    // Starts `threads` threads, at least one.
    explicit ThreadPool(int threads);
    // Runs every task queued, also those queued meanwhile, then ends the
    // threads. Owners whose tasks wait for something tell them to stop
    // first.
    ~ThreadPool();
    ThreadPool(const ThreadPool&) = delete;
    ThreadPool& operator=(const ThreadPool&) = delete;

    int size() const { return static_cast<int>(workers_.size()); }

    // Queues `task` on thread `thread` (0 to size() - 1).
    void Submit(int thread, Task task);
    // Queues `task` for the first thread that has nothing of its own to do.
    void Submit(Task task);
    // Runs `work` on a thread of the pool; its result through the handle.
    template <class F>
    auto Async(F work) -> Pending<std::invoke_result_t<F&>>;

    // The number of the pool thread the caller runs on, -1 on any other.
    static int CurrentThread();

  private:
    struct Worker {
        std::deque<Task> own;
        std::condition_variable wake;
        bool waiting = false;  // asleep, and not yet woken for a shared task
        std::thread thread;
    };
    void Run(int index);

    std::mutex mutex_;
    std::deque<Task> shared_;
    bool stopping_ = false;
    std::vector<std::unique_ptr<Worker>> workers_;
};

// Tasks whose end is waited for together: a crew's pieces, one sweep's
// parts of the accumulators.
class TaskGroup {
  public:
    explicit TaskGroup(ThreadPool& pool);
    // Waits for the tasks handed in.
    ~TaskGroup();
    TaskGroup(const TaskGroup&) = delete;
    TaskGroup& operator=(const TaskGroup&) = delete;

    void Submit(ThreadPool::Task task);
    void Submit(int thread, ThreadPool::Task task);
    // Waits until every task handed in so far has run.
    void Wait();
    // Tasks handed in that have not yet run to their end.
    std::size_t unfinished();

  private:
    struct Count {
        std::mutex mutex;
        std::condition_variable changed;
        std::size_t unfinished = 0;
    };
    ThreadPool::Task Counted(ThreadPool::Task task);

    ThreadPool& pool_;
    std::shared_ptr<Count> count_ = std::make_shared<Count>();
};

// One task's result, as std::future gives it. The handle waits for the
// task when it goes, so a task never outlives what its caller lent it.
template <class T>
class Pending {
  public:
    Pending() = default;
    Pending(Pending&&) noexcept = default;
    Pending& operator=(Pending&& other) noexcept {
        if (this != &other) {
            Wait();
            outcome_ = std::move(other.outcome_);
            own_ = std::move(other.own_);
        }
        return *this;
    }
    ~Pending() { Wait(); }

    // A result is still to be taken.
    bool valid() const { return outcome_ != nullptr; }
    bool ready() const {
        std::lock_guard lock(outcome_->mutex);
        return outcome_->value.has_value();
    }
    // Waits for the result and takes it; the handle is then empty.
    T get() {
        Wait();
        T value = std::move(*outcome_->value);
        outcome_.reset();
        own_.reset();
        return value;
    }

  private:
    friend class ThreadPool;
    template <class F>
    friend auto RunAside(F work) -> Pending<std::invoke_result_t<F&>>;

    explicit Pending(std::shared_ptr<pool_detail::Outcome<T>> outcome)
        : outcome_(std::move(outcome)) {}
    void Wait() const {
        if (!outcome_) return;
        std::unique_lock lock(outcome_->mutex);
        outcome_->done.wait(lock, [&] { return outcome_->value.has_value(); });
    }

    std::shared_ptr<pool_detail::Outcome<T>> outcome_;
    // The thread of a task run aside, ended once the result is in (the
    // task holds no share of it, so it never ends its own thread).
    std::shared_ptr<ThreadPool> own_;
};

template <class F>
auto ThreadPool::Async(F work) -> Pending<std::invoke_result_t<F&>> {
    using Result = std::invoke_result_t<F&>;
    static_assert(!std::is_void_v<Result>, "a task without a result goes into a TaskGroup");
    auto outcome = std::make_shared<pool_detail::Outcome<Result>>();
    Submit([outcome, work = std::move(work)]() mutable {
        Result value = work();
        {
            std::lock_guard lock(outcome->mutex);
            outcome->value.emplace(std::move(value));
        }
        outcome->done.notify_all();
    });
    return Pending<Result>(std::move(outcome));
}

// Runs `work` on a thread of its own beside the caller, as
// std::async(std::launch::async, work) would: for one long task (the
// password check) that no crew's threads should be held for.
template <class F>
auto RunAside(F work) -> Pending<std::invoke_result_t<F&>> {
    auto pool = std::make_shared<ThreadPool>(1);
    auto pending = pool->Async(std::move(work));
    pending.own_ = std::move(pool);
    return pending;
}

}  // namespace cleavix
