#pragma once
// Memory of many megabytes that the threads then share: taken whole from
// the system, on large pages where it gives them, and written before it is
// handed out, so that no thread meets a page fault in its work.

#include <cstddef>

namespace cleavix {

// `size` zeroed bytes, every page of them present; null when the system
// has not that much to give. Given back with FreeLargeMemory.
void* AllocateLargeMemory(std::size_t size);
void FreeLargeMemory(void* data, std::size_t size);

}  // namespace cleavix
