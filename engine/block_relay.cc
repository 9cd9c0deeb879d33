#include "block_relay.h"

#include <utility>

namespace cleavix {

BlockRelay::BlockRelay(std::vector<char*> blocks, Work work)
    : work_(std::move(work)), free_(std::move(blocks)), thread_([this] { Run(); }) {}

BlockRelay::~BlockRelay() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

char* BlockRelay::Take() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return !free_.empty(); });
    char* block = free_.back();
    free_.pop_back();
    return block;
}

void BlockRelay::Hand(char* data, std::size_t size, std::int64_t offset) {
    {
        std::lock_guard lock(mutex_);
        handed_.push_back({data, size, offset});
    }
    changed_.notify_all();
}

void BlockRelay::Drain() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return handed_.empty() && !working_; });
}

void BlockRelay::Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [&] { return !handed_.empty() || stopping_; });
        if (stopping_) return;
        const Handed block = handed_.front();
        handed_.pop_front();
        working_ = true;
        lock.unlock();
        work_(block.data, block.size, block.offset);
        lock.lock();
        working_ = false;
        free_.push_back(block.data);
        changed_.notify_all();
    }
}

}  // namespace cleavix
