#include "platform/processors.h"

#include <sched.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <thread>

namespace cleavix {
namespace {

// The whole text of a small system file; none when it cannot be read.
// /proc and /sys give no size, so the file is read to its end.
std::optional<std::string> ReadSmallFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    return text;
}

std::string_view Trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\n");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t\n");
    return text.substr(first, last - first + 1);
}

std::optional<std::int64_t> PositiveNumber(std::string_view text) {
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value <= 0) return std::nullopt;
    return value;
}

struct MaskFree {
    void operator()(cpu_set_t* mask) const { CPU_FREE(mask); }
};

}  // namespace

std::optional<int> CpuMaxProcessors(std::string_view cpuMax) {
    const std::string_view text = Trimmed(cpuMax);
    const auto space = text.find(' ');
    const std::string_view quota = text.substr(0, space);
    if (quota == "max") return std::nullopt;
    // A period left out is the kernel's default one.
    const std::string_view period =
        space == std::string_view::npos ? std::string_view("100000") : Trimmed(text.substr(space));
    const std::optional<std::int64_t> q = PositiveNumber(quota);
    const std::optional<std::int64_t> p = PositiveNumber(period);
    if (!q || !p) return std::nullopt;
    const std::int64_t whole = *q / *p + (*q % *p != 0 ? 1 : 0);
    return static_cast<int>(std::min<std::int64_t>(whole, INT_MAX));
}

std::optional<std::string> UnifiedCgroupPath(std::string_view procSelfCgroup) {
    std::string_view rest = procSelfCgroup;
    while (!rest.empty()) {
        const auto end = rest.find('\n');
        const std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        // The unified hierarchy's line has the number 0 and no controllers.
        if (line.substr(0, 3) == "0::" && line.size() > 3 && line[3] == '/') {
            return std::string(line.substr(3));
        }
    }
    return std::nullopt;
}

std::optional<int> CgroupProcessorLimit(const std::string& cgroupRoot,
                                        std::string_view procSelfCgroup) {
    const std::optional<std::string> group = UnifiedCgroupPath(procSelfCgroup);
    if (!group) return std::nullopt;
    // A group above holds every group below it to its own limit. The
    // root of the hierarchy has no cpu.max, but a container's view of it
    // (its own group, under a cgroup namespace) has.
    std::optional<int> tightest;
    std::string path = *group;
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    for (;;) {
        const std::string folder = path == "/" ? cgroupRoot : cgroupRoot + path.substr(1) + "/";
        if (const std::optional<std::string> text = ReadSmallFile(folder + "cpu.max")) {
            const std::optional<int> limit = CpuMaxProcessors(*text);
            if (limit && (!tightest || *limit < *tightest)) tightest = limit;
        }
        if (path == "/") break;
        path.erase(std::max<std::size_t>(1, path.rfind('/')));
    }
    return tightest;
}

int MaskProcessorCount() {
    // The mask may hold more processors than cpu_set_t's fixed 1024.
    for (int processors = 1024; processors <= (1 << 20); processors *= 2) {
        const std::size_t bytes = CPU_ALLOC_SIZE(processors);
        std::unique_ptr<cpu_set_t, MaskFree> mask(CPU_ALLOC(processors));
        if (!mask) break;
        if (::sched_getaffinity(0, bytes, mask.get()) == 0) {
            return std::max(1, CPU_COUNT_S(bytes, mask.get()));
        }
        if (errno != EINVAL) break;
    }
    return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

int ProcessorCount() {
    const int mask = MaskProcessorCount();
    const std::optional<std::string> groups = ReadSmallFile("/proc/self/cgroup");
    if (!groups) return mask;
    const std::optional<int> limit = CgroupProcessorLimit("/sys/fs/cgroup/", *groups);
    return limit ? std::max(1, std::min(mask, *limit)) : mask;
}

}  // namespace cleavix
