#include <sys/mman.h>

#include <cstring>

#include "platform/large_memory.h"

namespace cleavix {

void* AllocateLargeMemory(std::size_t size) {
    if (size == 0) size = 1;
    void* data = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (data == MAP_FAILED) return nullptr;
        // Large pages are only a wish: where the system declines, the pages
        // are small, and all the same written below.
#ifdef MADV_HUGEPAGE
    (void)::madvise(data, size, MADV_HUGEPAGE);
#endif
    // A fresh mapping is zeros until written; written now, on this one
    // thread, each page faults in once here rather than later under the
    // threads that would wait for each other on the process's page table.
    std::memset(data, 0, size);
    return data;
}

void FreeLargeMemory(void* data, std::size_t size) {
    if (data != nullptr) (void)::munmap(data, size == 0 ? 1 : size);
}

}  // namespace cleavix
