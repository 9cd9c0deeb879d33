#pragma once
// How many processors the program may run threads on: those of its CPU
// mask, fewer when its control group grants less processor time. The
// machine's count alone would put a thread on each of fifteen processors
// for a program that `taskset` or a container holds to one.

#include <optional>
#include <string>
#include <string_view>

namespace cleavix {

// The processors the calling thread may use, at least 1: its CPU mask
// (sched_getaffinity), lowered to the cgroup v2 limit of the process's
// control group and of the groups above it (cpu.max under /sys/fs/cgroup).
int ProcessorCount();

// The processors in the calling thread's CPU mask, at least 1 (the
// machine's count when the system does not say).
int MaskProcessorCount();

// The tightest processor limit of the control group named in
// `procSelfCgroup` (the text of /proc/self/cgroup) and of those above it,
// read from the cpu.max files under `cgroupRoot` (ending with '/'); none
// when no group sets one or nothing can be read.
std::optional<int> CgroupProcessorLimit(const std::string& cgroupRoot,
                                        std::string_view procSelfCgroup);

// The cgroup v2 group in the text of /proc/self/cgroup (the "0::/path"
// line), starting with '/'; none on a system without one.
std::optional<std::string> UnifiedCgroupPath(std::string_view procSelfCgroup);

// The processors a cpu.max text ("QUOTA PERIOD" in microseconds) grants,
// the quota over the period rounded up; none for "max" (no limit) or a
// text that says nothing usable.
std::optional<int> CpuMaxProcessors(std::string_view cpuMax);

}  // namespace cleavix
