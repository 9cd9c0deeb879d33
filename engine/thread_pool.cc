#include "thread_pool.h"

#include <algorithm>

#include "platform/processors.h"

namespace cleavix {
namespace {

thread_local int currentThread = -1;

}  // namespace

int EngineThreadCount(int most) {
    return std::clamp(ProcessorCount(), 2, std::max(2, most));
}

ThreadPool::ThreadPool(int threads) {
    for (int i = 0; i < std::max(1, threads); ++i) workers_.push_back(std::make_unique<Worker>());
    // Started once every worker exists: a thread looks at the others' state.
    for (int i = 0; i < size(); ++i) {
        workers_[static_cast<std::size_t>(i)]->thread = std::thread([this, i] { Run(i); });
    }
}

ThreadPool::~ThreadPool() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    for (auto& w : workers_) w->wake.notify_one();
    for (auto& w : workers_) w->thread.join();
}

int ThreadPool::CurrentThread() {
    return currentThread;
}

void ThreadPool::Submit(int thread, Task task) {
    Worker& worker = *workers_[static_cast<std::size_t>(thread)];
    {
        std::lock_guard lock(mutex_);
        worker.own.push_back(std::move(task));
        worker.waiting = false;
    }
    worker.wake.notify_one();
}

void ThreadPool::Submit(Task task) {
    Worker* woken = nullptr;
    {
        std::lock_guard lock(mutex_);
        shared_.push_back(std::move(task));
        // One sleeping thread per task, so that two tasks queued together
        // do not wake the same thread and leave another asleep.
        for (auto& w : workers_) {
            if (w->waiting) {
                w->waiting = false;
                woken = w.get();
                break;
            }
        }
    }
    if (woken != nullptr) woken->wake.notify_one();
}

void ThreadPool::Run(int index) {
    currentThread = index;
    Worker& worker = *workers_[static_cast<std::size_t>(index)];
    std::unique_lock lock(mutex_);
    for (;;) {
        Task task;
        if (!worker.own.empty()) {
            task = std::move(worker.own.front());
            worker.own.pop_front();
        } else if (!shared_.empty()) {
            task = std::move(shared_.front());
            shared_.pop_front();
        } else if (stopping_) {
            return;
        } else {
            worker.waiting = true;
            worker.wake.wait(lock);
            worker.waiting = false;
            continue;
        }
        lock.unlock();
        task();
        task = nullptr;  // what it holds goes before the next task
        lock.lock();
    }
}

TaskGroup::TaskGroup(ThreadPool& pool) : pool_(pool) {}

TaskGroup::~TaskGroup() {
    Wait();
}

ThreadPool::Task TaskGroup::Counted(ThreadPool::Task task) {
    {
        std::lock_guard lock(count_->mutex);
        ++count_->unfinished;
    }
    return [count = count_, task = std::move(task)]() mutable {
        task();
        task = nullptr;  // what it holds goes before the task counts as run
        {
            std::lock_guard lock(count->mutex);
            --count->unfinished;
        }
        count->changed.notify_all();
    };
}

void TaskGroup::Submit(ThreadPool::Task task) {
    pool_.Submit(Counted(std::move(task)));
}

void TaskGroup::Submit(int thread, ThreadPool::Task task) {
    pool_.Submit(thread, Counted(std::move(task)));
}

void TaskGroup::Wait() {
    std::unique_lock lock(count_->mutex);
    count_->changed.wait(lock, [&] { return count_->unfinished == 0; });
}

std::size_t TaskGroup::unfinished() {
    std::lock_guard lock(count_->mutex);
    return count_->unfinished;
}

}  // namespace cleavix
