// The engine's worker threads: a chosen thread runs its tasks in order, a
// task for any thread finds an idle one, a group's end and a task's result
// can be waited for, and nothing queued is dropped when the pool ends.

#include "engine/thread_pool.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/processors.h"

namespace cleavix {
namespace {

// Holds tasks back until it is opened, from the test's own thread.
class Gate {
  public:
    void Open() {
        {
            std::lock_guard lock(mutex_);
            open_ = true;
        }
        opened_.notify_all();
    }
    void Pass() {
        std::unique_lock lock(mutex_);
        opened_.wait(lock, [&] { return open_; });
    }
    // Opens the gate a moment later from a thread of its own, while the
    // caller goes on to wait for what the gate holds back.
    std::thread OpenSoon() {
        return std::thread([this] {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            Open();
        });
    }

  private:
    std::mutex mutex_;
    std::condition_variable opened_;
    bool open_ = false;
};

TEST(ThreadPoolTest, AChosenThreadRunsItsTasksInTheOrderQueued) {
    ThreadPool pool(3);
    // Each thread's list is touched only by its own tasks.
    std::vector<std::vector<int>> seen(3);
    std::atomic<int> elsewhere = 0;
    {
        TaskGroup group(pool);
        for (int i = 0; i < 3000; ++i) {
            const int thread = i % 3;
            group.Submit(thread, [&, i, thread] {
                if (ThreadPool::CurrentThread() != thread) ++elsewhere;
                seen[static_cast<std::size_t>(thread)].push_back(i);
            });
        }
    }
    EXPECT_EQ(elsewhere, 0);
    for (int thread = 0; thread < 3; ++thread) {
        const std::vector<int>& list = seen[static_cast<std::size_t>(thread)];
        ASSERT_EQ(list.size(), 1000u);
        for (std::size_t k = 0; k < list.size(); ++k)
            EXPECT_EQ(list[k], static_cast<int>(k) * 3 + thread);
    }
    EXPECT_EQ(ThreadPool::CurrentThread(), -1);
}

TEST(ThreadPoolTest, TasksForAnyThreadEachFindAnIdleThread) {
    // Every task waits until all of them have begun: they end only if each
    // was taken by a thread of its own, although all were queued at once.
    constexpr int kThreads = 4;
    ThreadPool pool(kThreads);
    std::mutex mutex;
    std::condition_variable changed;
    int begun = 0;
    std::atomic<int> metAll = 0;
    {
        TaskGroup group(pool);
        for (int i = 0; i < kThreads; ++i) {
            group.Submit([&] {
                std::unique_lock lock(mutex);
                ++begun;
                changed.notify_all();
                if (changed.wait_for(lock, std::chrono::seconds(20),
                                     [&] { return begun == kThreads; }))
                    ++metAll;
            });
        }
    }
    EXPECT_EQ(metAll, kThreads);
}

TEST(ThreadPoolTest, AGroupIsWaitedForWholeAndCanBeWaitedForAgain) {
    ThreadPool pool(2);
    TaskGroup group(pool);
    Gate gate;
    std::atomic<int> done = 0;
    for (int i = 0; i < 50; ++i) {
        group.Submit([&] {
            gate.Pass();
            ++done;
        });
    }
    EXPECT_EQ(group.unfinished(), 50u);
    std::thread opener = gate.OpenSoon();
    group.Wait();
    EXPECT_EQ(done, 50);
    EXPECT_EQ(group.unfinished(), 0u);
    group.Submit(1, [&] { ++done; });
    group.Wait();
    EXPECT_EQ(done, 51);
    opener.join();
}

TEST(ThreadPoolTest, AResultComesThroughItsHandle) {
    ThreadPool pool(2);
    Pending<int> sum = pool.Async([] {
        int total = 0;
        for (int i = 1; i <= 100; ++i) total += i;
        return total;
    });
    // A result that can only be moved.
    Pending<std::unique_ptr<int>> boxed = pool.Async([] { return std::make_unique<int>(7); });
    ASSERT_TRUE(sum.valid());
    EXPECT_EQ(sum.get(), 5050);
    EXPECT_FALSE(sum.valid());
    const std::unique_ptr<int> box = boxed.get();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(*box, 7);

    const std::thread::id caller = std::this_thread::get_id();
    Pending<std::thread::id> aside = RunAside([] { return std::this_thread::get_id(); });
    EXPECT_NE(aside.get(), caller);
}

TEST(ThreadPoolTest, AHandleThatGoesWaitsForItsTask) {
    // What the task lends from the caller must still be there when it runs.
    Gate gate;
    std::atomic<bool> ran = false;
    std::thread opener = gate.OpenSoon();
    {
        Pending<int> first = RunAside([&] {
            gate.Pass();
            ran = true;
            return 1;
        });
        // Given another task, the handle first waits for the one it had.
        first = RunAside([] { return 2; });
        EXPECT_TRUE(ran);
        EXPECT_EQ(first.get(), 2);
    }
    opener.join();
    ran = false;
    Gate second;
    opener = second.OpenSoon();
    {
        const Pending<int> dropped = RunAside([&] {
            second.Pass();
            ran = true;
            return 3;
        });
    }
    EXPECT_TRUE(ran);
    opener.join();
}

TEST(ThreadPoolTest, APoolThatEndsRunsEverythingQueuedFirst) {
    Gate gate;
    std::atomic<int> done = 0;
    std::thread opener;
    {
        ThreadPool pool(2);
        // Both threads held at the gate while more is queued behind them,
        // on each thread and for any.
        for (int thread = 0; thread < 2; ++thread) {
            pool.Submit(thread, [&] {
                gate.Pass();
                ++done;
            });
        }
        for (int i = 0; i < 100; ++i) {
            pool.Submit(i % 2, [&] { ++done; });
            pool.Submit([&] { ++done; });
        }
        // A task queued by a task while the pool ends runs too.
        pool.Submit([&pool, &done] { pool.Submit([&done] { ++done; }); });
        opener = gate.OpenSoon();
    }
    EXPECT_EQ(done, 2 + 200 + 1);
    opener.join();
}

TEST(ThreadPoolTest, ThreadCountsFitTheProcessorsWithinTheirBounds) {
    const int processors = ProcessorCount();
    EXPECT_EQ(EngineThreadCount(), std::max(2, processors));
    EXPECT_EQ(EngineThreadCount(1), 2);
    EXPECT_EQ(EngineThreadCount(4), std::clamp(processors, 2, 4));
}

TEST(ThreadPoolTest, AThreadHeldToOneProcessorSizesItsPoolsForIt) {
    cpu_set_t mask;
    CPU_ZERO(&mask);
    ASSERT_EQ(::sched_getaffinity(0, sizeof mask, &mask), 0);
    int first = 0;
    while (!CPU_ISSET(first, &mask)) ++first;
    bool held = false;
    std::thread([&] {
        CPU_ZERO(&mask);
        CPU_SET(first, &mask);
        held = ::sched_setaffinity(0, sizeof mask, &mask) == 0;
        // Two still, so that reading and hashing overlap with the writing.
        if (held) {
            EXPECT_EQ(EngineThreadCount(), 2);
        }
    }).join();
    if (!held) GTEST_SKIP() << "the system refuses a CPU mask";
}

}  // namespace
}  // namespace cleavix
