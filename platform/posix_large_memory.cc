#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <thread>
#include <vector>

#include "platform/large_memory.h"
#include "platform/processors.h"

namespace cleavix {
namespace {

// Below this a single thread faults the pages in as fast as several.
constexpr std::size_t kShare = 4 << 20;
constexpr unsigned kMostThreads = 8;

}  // namespace

void* AllocateLargeMemory(std::size_t size) {
    if (size == 0) size = 1;
    void* data = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (data == MAP_FAILED) return nullptr;
    // A fresh mapping is zeros until written; a byte of each page written
    // now makes every page present before the threads that use the memory
    // would wait for each other on the process's page table. Small pages:
    // large ones, asked for, stall the allocation for tens of
    // milliseconds whenever the system has to compact memory to find them.
    const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    auto* bytes = static_cast<volatile char*>(data);
    const auto touch = [bytes, page](std::size_t from, std::size_t to) {
        for (std::size_t at = from; at < to; at += page) bytes[at] = 0;
    };
    // As many as the job may run on: under taskset or a cgroup's limit,
    // more would only take turns.
    const auto threads = static_cast<unsigned>(std::clamp<std::size_t>(
        size / kShare, 1,
        std::min(kMostThreads, static_cast<unsigned>(std::max(1, ProcessorCount())))));
    const std::size_t share = (size / threads + page - 1) / page * page;
    std::vector<std::thread> helpers;
    for (unsigned t = 1; t < threads; ++t) {
        helpers.emplace_back(touch, t * share, std::min(size, (t + 1) * share));
    }
    touch(0, std::min(size, share));
    for (std::thread& helper : helpers) helper.join();
    return data;
}

void FreeLargeMemory(void* data, std::size_t size) {
    if (data != nullptr) (void)::munmap(data, size == 0 ? 1 : size);
}

}  // namespace cleavix
