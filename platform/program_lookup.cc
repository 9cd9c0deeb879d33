#include "platform/program_lookup.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace cleavix {
namespace {

std::string RealPath(const std::string& path) {
    std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr), &std::free);
    return real ? std::string(real.get()) : std::string();
}

bool IsInside(const std::string& path, const std::string& folder) {
    if (folder == "/") return true;
    return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
           path[folder.size()] == '/';
}

std::string DefaultSearchPath() {
    const std::size_t size = ::confstr(_CS_PATH, nullptr, 0);
    if (size == 0) return "/usr/bin:/bin";
    std::string path(size, '\0');
    (void)::confstr(_CS_PATH, path.data(), size);  // sized just above
    path.resize(size - 1);
    return path;
}

}  // namespace

std::string FindProgram(std::string_view name, std::string_view searchPath,
                        const std::string& avoid) {
    if (name.empty() || name.find('/') != std::string_view::npos) return {};
    const std::string avoided = avoid.empty() ? std::string() : RealPath(avoid);
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = std::min(searchPath.find(':', start), searchPath.size());
        const std::string_view entry = searchPath.substr(start, end - start);
        if (!entry.empty() && entry.front() == '/') {
            std::string candidate(entry);
            if (candidate.back() != '/') candidate += '/';
            candidate += name;
            struct stat st {};
            if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
                ::access(candidate.c_str(), X_OK) == 0) {
                const std::string real = RealPath(candidate);
                if (!real.empty() && (avoided.empty() || !IsInside(real, avoided))) return real;
            }
        }
        if (end >= searchPath.size()) return {};
        start = end + 1;
    }
}

std::string ProgramSearchPath() {
    const char* path = std::getenv("PATH");
    return path != nullptr ? std::string(path) : DefaultSearchPath();
}

std::string ProgramSearchPath(const std::vector<std::string>& environment) {
    for (const std::string& entry : environment) {
        if (entry.compare(0, 5, "PATH=") == 0) return entry.substr(5);
    }
    return DefaultSearchPath();
}

}  // namespace cleavix
