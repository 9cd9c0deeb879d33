#include "engine/recovery.h"

#include <algorithm>

#include "platform/system_facts.h"

namespace cleavix {

std::string RecoveryVolumeName(std::int64_t index, std::int64_t total) {
    std::size_t width = 2;
    for (std::int64_t n = total - 1; n >= 100; n /= 10) ++width;
    std::string exponent = std::to_string(index);
    if (exponent.size() < width) exponent.insert(0, width - exponent.size(), '0');
    std::string name = "info.vol";
    name += exponent;
    name += "+01.par2";
    return name;
}

std::int64_t RecoveryVolumeCount(const RecoveryAmount& amount, std::int64_t pieces) {
    if (!amount.percent) return amount.value;
    return (pieces * amount.value + 99) / 100;
}

std::int64_t RecoveryMemoryBudget() {
    const std::int64_t memory = PhysicalMemoryBytes();
    if (memory <= 0) return kRecoveryMemoryCap / 4;
    return std::min(kRecoveryMemoryCap, memory / 4);
}

}  // namespace cleavix
