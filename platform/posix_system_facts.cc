#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/system_facts.h"

namespace cleavix {

std::string CurrentFolder(int* error) {
    std::vector<char> cwd(4096);
    while (::getcwd(cwd.data(), cwd.size()) == nullptr) {
        if (errno != ERANGE) {
            if (error != nullptr) *error = errno;
            return {};
        }
        cwd.resize(cwd.size() * 2);
    }
    std::string folder = cwd.data();
    if (folder.back() != '/') folder += '/';
    return folder;
}

std::int64_t PhysicalMemoryBytes() {
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0) return 0;
    return static_cast<std::int64_t>(pages) * pageSize;
}

}  // namespace cleavix
