#pragma once
// What the system tells about the running process and the machine.

#include <cstdint>
#include <string>

namespace cleavix {

// The current folder as an absolute path ending with '/', or empty with
// `error` (when given) set to the system's reason.
std::string CurrentFolder(int* error = nullptr);

// The machine's physical memory in bytes; 0 when the system does not tell.
std::int64_t PhysicalMemoryBytes();

}  // namespace cleavix
