#include "piece_crew.h"

#include <algorithm>

namespace cleavix {

PieceCrew::PieceCrew(int threads, std::size_t bufferSize)
    : bufferSize_(bufferSize),
      buffers_(static_cast<std::size_t>(std::max(1, threads))),
      pool_(std::max(1, threads)),
      batches_(pool_) {}

PieceCrew::~PieceCrew() {
    (void)Finish();  // a caller that cared has waited already
}

bool PieceCrew::Add(Work work, std::int64_t bytes) {
    {
        std::lock_guard lock(mutex_);
        if (failed_) return false;
    }
    gathering_.push_back(std::move(work));
    gatheredBytes_ += bytes;
    // A batch holds a few buffers' worth, unless it is the last: enough
    // that the hand-over costs little against the pieces' system calls.
    return gatheredBytes_ < 4 * static_cast<std::int64_t>(bufferSize_) || Hand();
}

bool PieceCrew::Hand() {
    Batch batch = std::move(gathering_);
    gathering_.clear();
    gatheredBytes_ = 0;
    if (batch.empty()) return true;
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock,
                      [&] { return failed_ || waiting_ < static_cast<std::size_t>(pool_.size()); });
        if (failed_) return false;
        ++waiting_;
    }
    const std::uint64_t order = handed_++;
    batches_.Submit([this, order, batch = std::move(batch)]() mutable { Run(order, batch); });
    return true;
}

bool PieceCrew::Finish() {
    (void)Hand();  // refused after a failure, which the wait below reports
    batches_.Wait();
    std::lock_guard lock(mutex_);
    return !failed_;
}

void PieceCrew::Run(std::uint64_t order, Batch& batch) {
    bool begin = false;
    {
        std::lock_guard lock(mutex_);
        --waiting_;
        // The pieces after a failure are not begun; those before it are,
        // even when a thread reaches them only after the failure, so that
        // what stays is every piece up to the failed one.
        begin = order < firstFailed_;
    }
    changed_.notify_all();
    if (!begin) return;
    std::unique_ptr<char[]>& buffer =
        buffers_[static_cast<std::size_t>(ThreadPool::CurrentThread())];
    if (!buffer) buffer.reset(new char[bufferSize_]);
    bool ok = true;
    for (Work& work : batch) {
        ok = work(buffer.get(), bufferSize_);
        if (!ok) break;
    }
    batch.clear();  // what it holds goes before the work counts as done
    if (ok) return;
    {
        std::lock_guard lock(mutex_);
        failed_ = true;
        firstFailed_ = std::min(firstFailed_, order);
    }
    changed_.notify_all();
}

}  // namespace cleavix
